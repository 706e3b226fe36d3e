// The proposed passwords: syllables from the consonant and vowel sets, then
// the digit counts; many draws show the first digit is never 0.
#include "core/text_routines.h"
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(PasswordGenerator, SyllablesAndDigits)
{
    struct Case {
        int syllables;
        int digits;
        const char* wellFormed;
    };
    const Case cases[] = {
        {0, 6, "^[1-9][0-9]{5}$"}, {2, 0, "^([bcdfghjklmnprstvwxy][aeio]){2}$"},         {0, 12, "^[1-9][0-9]{8}$"},
        {0, 1, "^[0-8]$"},         {1, 3, "^[bcdfghjklmnprstvwxy][aeio][1-9][0-9]{2}$"}, {0, 0, "^$"},
    };
    for (const Case& c : cases) {
        const QRegularExpression wellFormed(QString::fromLatin1(c.wellFormed));
        for (int i = 0; i < 200; ++i) {
            const QString code = core::GenerarClave(c.syllables, c.digits);
            ASSERT_TRUE(wellFormed.match(code).hasMatch())
                << c.syllables << "," << c.digits << ": " << code.toStdString();
        }
    }
    // Six-digit passwords are not all alike.
    EXPECT_NE(core::GenerarClave(0, 6) + core::GenerarClave(0, 6) + core::GenerarClave(0, 6),
              core::GenerarClave(0, 6).repeated(3));
}
