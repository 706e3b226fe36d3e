/*
 * Checks the lookups of core::curp against a fixed table: the state list by position, the state
 * code by position or by name, and the sex code. The table drives both stateCode overloads, so a
 * state inserted or moved in the list breaks the positions after it.
 */
#include "core/curp.h"
#include <gtest/gtest.h>

namespace {

struct StateCase {
    int position;
    const char* state;
    const char* code;
};

const StateCase kStates[] = {
    {0, "AGUASCALIENTES", "AS"}, {1, "BAJA CALIFORNIA", "BC"}, {2, "BAJA CALIFORNIA SUR", "BS"},
    {3, "CAMPECHE", "CC"},       {4, "COAHUILA", "CL"},        {5, "COLIMA", "CM"},
    {6, "CHIAPAS", "CS"},        {7, "CHIHUAHUA", "CH"},       {8, "DISTRITO FEDERAL", "DF"},
    {9, "DURANGO", "DG"},        {10, "GUANAJUATO", "GT"},     {11, "GUERRERO", "GR"},
    {12, "HIDALGO", "HG"},       {13, "JALISCO", "JC"},        {14, "MÉXICO", "MC"},
    {15, "MICHOACÁN", "MN"},     {16, "MORELOS", "MS"},        {17, "NAYARIT", "NT"},
    {18, "NUEVO LEÓN", "NL"},    {19, "OAXACA", "OC"},         {20, "PUEBLA", "PL"},
    {21, "QUERÉTARO", "QT"},     {22, "QUINTANA ROO", "QR"},   {23, "SAN LUIS POTOSÍ", "SP"},
    {24, "SINALOA", "SL"},       {25, "SONORA", "SR"},         {26, "TABASCO", "TC"},
    {27, "TAMAULIPAS", "TS"},    {28, "TLAXCALA", "TL"},       {29, "VERACRUZ", "VZ"},
    {30, "YUCATÁN", "YN"},       {31, "ZACATECAS", "ZS"},
};

TEST(Curp, EveryStateHasItsCodeByPositionAndByName)
{
    // Stops the test on a list of another length, since the at() calls below need positions 0 to
    // 31 to exist.
    ASSERT_EQ(core::curp::states().size(), 32);
    for (const StateCase& c : kStates) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(core::curp::states().at(c.position), QString::fromUtf8(c.state));
        EXPECT_EQ(core::curp::stateCode(c.position), QString::fromLatin1(c.code));
        EXPECT_EQ(core::curp::stateCode(QString::fromUtf8(c.state)), QString::fromLatin1(c.code));
    }
}

TEST(Curp, AbroadAndUnknownHaveNoCode)
{
    // Position 32 is one past the last state and -1 is before the first; both give an empty
    // string. The lower-case "jalisco" still gives JC, so names match whatever their case.
    EXPECT_EQ(core::curp::stateCode(32), QString());
    EXPECT_EQ(core::curp::stateCode(-1), QString());
    EXPECT_EQ(core::curp::stateCode(QStringLiteral("EXTRANJERO")), QString());
    EXPECT_EQ(core::curp::stateCode(QStringLiteral("SELECCIONAR")), QString());
    EXPECT_EQ(core::curp::stateCode(QStringLiteral("jalisco")), QStringLiteral("JC"));
}

TEST(Curp, SexMapping)
{
    // M is the code for feminine and H for masculine, and an empty sex falls to H.
    const struct {
        const char* sex;
        const char* code;
    } casos[] = {
        {"Femenino", "M"}, {"FEMENINO", "M"}, {"Masculino", "H"}, {"MASCULINO", "H"}, {"", "H"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(core::curp::sexCode(QString::fromUtf8(c.sex)), QString::fromLatin1(c.code)) << c.sex;
}

} // namespace
