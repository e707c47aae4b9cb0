// SPDX-License-Identifier: GPL-3.0-or-later
// The conversation file name of a pair, from two names: one file in the working
// directory, the same whichever of the two is the own user.
#include "comprobar.h"
#include "conversacion.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Names come from the profile file as UTF-8 or Windows-1252; as raw UTF-16 they also
// reach lone surrogates and every other code unit.
QString nombre(FuzzedDataProvider &datos, bool utf16, bool ultimo)
{
    const std::string bytes
        = ultimo ? datos.ConsumeRemainingBytesAsString() : datos.ConsumeRandomLengthString(128);
    if (!utf16)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    std::u16string unidades(bytes.size() / 2, u'\0');
    std::memcpy(unidades.data(), bytes.data(), unidades.size() * sizeof(char16_t));
    return QString::fromStdU16String(unidades);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t tamano)
{
    FuzzedDataProvider datos(bytes, tamano);
    const bool utf16 = datos.ConsumeBool();
    const QString propio = nombre(datos, utf16, false);
    const QString otro = nombre(datos, utf16, true);

    const QString archivo = nombreArchivoChat(propio, otro);
    comprobar(!archivo.contains(u'/') && !archivo.contains(u'\\'), "no directory part");
    comprobar(!archivo.contains(QChar(u'\0')), "no NUL, which no file name can hold");
    comprobar(archivo.startsWith(QStringLiteral("chat_")), "starts with chat_");
    comprobar(archivo.endsWith(QStringLiteral(".txt")), "ends with .txt");
    comprobar(archivo == nombreArchivoChat(otro, propio), "same file for both sides");
    comprobar(archivo.contains(claveNombre(propio)) && archivo.contains(claveNombre(otro)),
        "both keys in the name");
    return 0;
}
