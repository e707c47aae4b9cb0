// SPDX-License-Identifier: GPL-3.0-or-later
// A thumbnail file of the shared cache, made by any program: its text chunks are read
// without crashing, and the ones the program writes read back as written; its
// Thumb::MTime names one second at most, and a file name becomes a URI of URI characters.
#include "comprobar.h"
#include "miniaturas.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t tamano)
{
    FuzzedDataProvider datos(bytes, tamano);
    std::string clave = datos.ConsumeRandomLengthString(80);
    std::string valor = datos.ConsumeRandomLengthString(512);
    const std::string resto = datos.ConsumeRemainingBytesAsString();
    const QByteArray archivo(resto.data(), qsizetype(resto.size()));

    const QHash<QByteArray, QByteArray> textos = textosPng(archivo);
    for (auto it = textos.cbegin(); it != textos.cend(); ++it)
        comprobar(!it.key().isEmpty() && !it.key().contains('\0'), "a key is a keyword");
    const QByteArray mtime = textos.value("Thumb::MTime");
    const qsizetype punto = mtime.indexOf('.');
    bool numero = false;
    const qint64 segundos = (punto < 0 ? mtime : mtime.first(punto)).toLongLong(&numero);
    if (numero && segundos < std::numeric_limits<qint64>::max())
        comprobar(!mtimeCoincide(mtime, segundos + 1), "one second at most");

    const QByteArray uri = uriDeArchivo(QString::fromUtf8(valor.data(), qsizetype(valor.size())));
    comprobar(uri.startsWith("file:///"), "a file URI");
    for (const char c : uri)
        comprobar(c > ' ' && c < 127 && !QByteArrayView("\"<>\\^`{|}#?;[] ").contains(c),
            "only URI characters");

    // As the program writes them: after the header of a file that has one.
    clave.erase(std::remove(clave.begin(), clave.end(), '\0'), clave.end());
    if (clave.empty())
        return 0;
    const QByteArray k(clave.data(), qsizetype(clave.size()));
    const QByteArray v(valor.data(), qsizetype(valor.size()));
    const QByteArray con = conTextosPng(archivo, { { k, v } });
    const bool tieneCabecera = archivo.startsWith("\x89PNG\r\n\x1a\n") && archivo.size() >= 33
        && archivo.mid(8, 8) == QByteArray("\0\0\0\x0dIHDR", 8);
    if (!tieneCabecera) {
        comprobar(con == archivo, "a file without a header is left as it is");
        return 0;
    }
    comprobar(con.size() == archivo.size() + 12 + k.size() + 1 + v.size(), "one chunk more");
    comprobar(textosPng(con).value(k) == v, "the text written reads back");
    return 0;
}
