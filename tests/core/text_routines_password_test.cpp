// The proposed passwords: syllables from the consonant and vowel sets, then
// the digit counts; many draws show the first digit is never 0.
#include "core/text_routines.h"
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(GenerarClave, SyllablesAndDigits)
{
    struct Caso {
        int silabas;
        int numeros;
        const char* wellFormed;
    };
    const Caso casos[] = {
        {0, 6, "^[1-9][0-9]{5}$"}, {2, 0, "^([bcdfghjklmnprstvwxy][aeio]){2}$"},         {0, 12, "^[1-9][0-9]{8}$"},
        {0, 1, "^[0-8]$"},         {1, 3, "^[bcdfghjklmnprstvwxy][aeio][1-9][0-9]{2}$"}, {0, 0, "^$"},
    };
    for (const Caso& c : casos) {
        const QRegularExpression wellFormed(QString::fromLatin1(c.wellFormed));
        for (int i = 0; i < 200; ++i) {
            const QString code = core::GenerarClave(c.silabas, c.numeros);
            ASSERT_TRUE(wellFormed.match(code).hasMatch())
                << c.silabas << "," << c.numeros << ": " << code.toStdString();
        }
    }
    // Six-digit passwords are not all alike.
    EXPECT_NE(core::GenerarClave(0, 6) + core::GenerarClave(0, 6) + core::GenerarClave(0, 6),
              core::GenerarClave(0, 6).repeated(3));
}
