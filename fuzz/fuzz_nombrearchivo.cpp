// SPDX-License-Identifier: GPL-3.0-or-later
// The conversation file name of a pair, from two names: one file in the working
// directory, the same whichever of the two is the own user, one that Linux and Windows
// can both create under the same name, nothing in it that reorders or breaks a file list,
// and today's name wherever that already held.
#include "comprobar.h"
#include "conversacion.h"

#include <QRegularExpression>
#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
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

// Whether Windows can create a file of this name: no control character, none of
// <>:"/\\|?*, no trailing dot or space, no device name (CON, NUL, COM1 …) before the first
// dot, no lone surrogate (which would not come back the same from UTF-8 on Linux).
bool valeEnWindows(const QString &archivo)
{
    for (qsizetype i = 0; i < archivo.size(); ++i) {
        const QChar c = archivo.at(i);
        if (c.unicode() < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c))
            return false;
        if (c.isHighSurrogate() && i + 1 < archivo.size() && archivo.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    if (archivo.endsWith(u'.') || archivo.endsWith(u' '))
        return false;
    const QString base = archivo.section(u'.', 0, 0).trimmed().toUpper();
    static const QStringList dispositivos { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };
    if (dispositivos.contains(base))
        return false;
    return !((base.startsWith(QStringLiteral("COM")) || base.startsWith(QStringLiteral("LPT")))
        && base.size() == 4 && (base.at(3).isDigit() || QStringView(u"¹²³").contains(base.at(3))));
}

// The name as it was before names were made valid on Windows too.
QString nombreDeAntes(const QString &propio, const QString &otro)
{
    auto clave = [](const QString &nombre) {
        QString clave = nombre.toLower();
        for (QChar &c : clave) {
            if (c == u' ' || c == u'/' || c == u'\\' || c == QChar(u'\0'))
                c = u'_';
        }
        return clave;
    };
    return QStringLiteral("chat_%1_%2.txt")
        .arg(qMin(clave(propio), clave(otro)), qMax(clave(propio), clave(otro)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t tamano)
{
    FuzzedDataProvider datos(bytes, tamano);
    const bool utf16 = datos.ConsumeBool();
    const QString propio = nombre(datos, utf16, false);
    const QString otro = nombre(datos, utf16, true);

    const QString archivo = nombreArchivoPorNombres(propio, otro);
    comprobar(!archivo.contains(u'/') && !archivo.contains(u'\\'), "no directory part");
    comprobar(!archivo.contains(QChar(u'\0')), "no NUL, which no file name can hold");
    comprobar(archivo.startsWith(QStringLiteral("chat_")), "starts with chat_");
    comprobar(archivo.endsWith(QStringLiteral(".txt")), "ends with .txt");
    comprobar(archivo == nombreArchivoPorNombres(otro, propio), "same file for both sides");
    comprobar(valeEnWindows(archivo), "a name Windows can create");
    comprobar(QString::fromUtf8(archivo.toUtf8()) == archivo, "the same name through UTF-8");
    comprobar(archivo.toUtf8().size() <= 255 && archivo.size() <= 255, "within 255 bytes");
    comprobar(archivo
            == nombreArchivoPorNombres(propio.normalized(QString::NormalizationForm_D),
                otro.normalized(QString::NormalizationForm_C)),
        "the same file whichever Unicode form the names come in");

    const QString primera = qMin(claveNombre(propio), claveNombre(otro));
    const QString segunda = qMax(claveNombre(propio), claveNombre(otro));
    const QString entero = QStringLiteral("chat_%1_%2.txt").arg(primera, segunda);
    if (entero.toUtf8().size() <= 255) {
        comprobar(archivo == entero, "a name that fits is whole");
    } else {
        static const QRegularExpression firma(QStringLiteral("_[0-9a-f]{16}\\.txt$"));
        comprobar(firma.match(archivo).hasMatch(), "a shortened name ends in a hash");
        const qsizetype inicio = primera.isEmpty() ? 0 : primera.at(0).isHighSurrogate() ? 2 : 1;
        comprobar(archivo.mid(5, inicio) == primera.first(qMin(inicio, primera.size())),
            "a shortened name starts with the first key");
    }
    // By code unit: a regular expression does not look into text with a lone surrogate.
    const auto conInvisibles = [](const QString &texto) {
        return std::any_of(texto.cbegin(), texto.cend(), [](QChar c) {
            return (c >= u'\u202A' && c <= u'\u202E') || (c >= u'\u2066' && c <= u'\u2069')
                || c == u'\u200E' || c == u'\u200F' || c == u'\u061C' || c == u'\u2028'
                || c == u'\u2029';
        });
    };
    comprobar(!conInvisibles(archivo),
        "no bidirectional control or line separator, which reorder or break a file list");
    const QString antes = nombreDeAntes(propio, otro);
    if (!conInvisibles(propio) && !conInvisibles(otro)
        && propio.normalized(QString::NormalizationForm_C) == propio
        && otro.normalized(QString::NormalizationForm_C) == otro && valeEnWindows(antes)
        && antes.toUtf8().size() <= 255)
        comprobar(archivo == antes, "a name valid on both systems is kept as it was");
    return 0;
}
