// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the profile file: its encodings, its separator, its rows.
#include "perfilcsv.h"

#include <QCoreApplication>

#include <QStringDecoder>

namespace {

// Windows-1252 bytes 0x80 to 0x9F; every other byte is the Latin-1 code point of the same
// value. Qt 6.4 has no decoder of its own for it (only through ICU, which not every Qt build
// carries), hence the table. The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) decode to the C1 code points of the same value, as Windows itself decodes them.
constexpr char16_t windows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

bool esFinDeLinea(QStringView texto, qsizetype i)
{
    return texto[i] == u'\n'
        || (texto[i] == u'\r' && (i + 1 == texto.size() || texto[i + 1] == u'\n'));
}

// Reads the record that starts at `i` and leaves `i` after its line end (LF, CR LF, or a CR
// that ends the text). A field that begins with a double quote runs to its closing quote,
// across line ends, or to the end of the text when the quote is never closed.
QStringList leerRegistro(QStringView texto, qsizetype &i, QChar separador)
{
    QStringList campos;
    QString campo;
    const qsizetype n = texto.size();
    while (true) {
        campo.clear();
        if (i < n && texto[i] == u'"') {
            ++i;
            while (i < n) {
                if (texto[i] == u'"') {
                    if (i + 1 < n && texto[i + 1] == u'"') {
                        campo += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // A line break inside a cell reads as LF whatever the file's line ends are.
                if (texto[i] == u'\r' && i + 1 < n && texto[i + 1] == u'\n')
                    ++i;
                campo += texto[i++];
            }
        }
        // Unquoted text, or whatever follows a closing quote, up to the separator.
        while (i < n && texto[i] != separador && !esFinDeLinea(texto, i))
            campo += texto[i++];
        campos.append(campo);
        if (i >= n)
            break;
        if (texto[i] == separador) {
            ++i;
            continue;
        }
        if (texto[i] == u'\r')
            ++i;
        if (i < n)
            ++i;
        break;
    }
    return campos;
}

// An empty line, or one of blanks only, is no data line.
bool esLineaVacia(const QStringList &campos)
{
    return campos.size() == 1 && campos.first().trimmed().isEmpty();
}

} // namespace

QStringList dividirCampos(QStringView texto, QChar separador)
{
    qsizetype i = 0;
    return leerRegistro(texto, i, separador);
}

std::optional<FilaPerfil> convertirFila(const QStringList &campos)
{
    if (campos.size() < camposPorFila)
        return std::nullopt;

    FilaPerfil fila;
    fila.nombre = campos[0].trimmed();
    fila.carrera = campos[1].trimmed();
    bool esNumero = false;
    const int edad = campos[2].toInt(&esNumero, 10);
    fila.edad = esNumero ? edad : 0;
    fila.dioLike = campos[3].trimmed() == u"1";

    QString intereses = campos[4].trimmed();
    intereses.remove(u'"');
    for (const QString &interes : intereses.split(u';'))
        fila.intereses.append(interes.trimmed());

    fila.imagen = campos[5].trimmed();
    return fila;
}

QString decodificarWindows1252(const QByteArray &bytes)
{
    QString texto(bytes.size(), Qt::Uninitialized);
    QChar *destino = texto.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *destino++ = (byte >= 0x80 && byte < 0xA0) ? QChar(windows1252[byte - 0x80]) : QChar(byte);
    }
    return texto;
}

QString decodificarArchivoPerfiles(const QByteArray &bytes)
{
    // Windows Notepad's "Unicode" is UTF-16 behind a byte-order mark, which the decoder drops.
    // Stateless, so that a lone byte at the end reads as a replacement character.
    const bool utf16le = bytes.startsWith("\xFF\xFE");
    if (utf16le || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(utf16le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
            QStringConverter::Flag::Stateless);
        return utf16.decode(bytes);
    }

    // Stateless, so that a sequence cut off at the end of the file counts as an error too.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString texto = utf8.decode(bytes);
    if (!utf8.hasError())
        return texto;
    return decodificarWindows1252(bytes);
}

QChar separadorDeCampos(QStringView texto)
{
    qsizetype i = 0;
    const QStringList cabecera = leerRegistro(texto, i, u',');
    return cabecera.size() == 1 && cabecera.first().contains(u';') ? u';' : u',';
}

QString finesDeLineaSoloCr(QString texto)
{
    if (!texto.contains(u'\n'))
        texto.replace(u'\r', u'\n');
    return texto;
}

LecturaPerfiles leerPerfilesConRecuento(const QByteArray &bytes)
{
    const QString decodificado = finesDeLineaSoloCr(decodificarArchivoPerfiles(bytes));
    const QStringView texto(decodificado);
    const QChar separador = separadorDeCampos(texto);

    LecturaPerfiles lectura;
    qsizetype i = 0;
    leerRegistro(texto, i, separador); // the header
    while (i < texto.size()) {
        const QStringList campos = leerRegistro(texto, i, separador);
        if (esLineaVacia(campos))
            continue;
        ++lectura.lineasDeDatos;
        if (auto fila = convertirFila(campos))
            lectura.filas.append(std::move(*fila));
    }
    return lectura;
}

QList<FilaPerfil> leerPerfiles(const QByteArray &bytes)
{
    return leerPerfilesConRecuento(bytes).filas;
}

QString rutaArchivoPerfilesJuntoAlPrograma()
{
#ifdef Q_OS_WIN
    const QChar separador = u'\\';
#else
    const QChar separador = u'/';
#endif
    return QCoreApplication::applicationDirPath() + separador + QStringLiteral("datos") + separador
        + QStringLiteral("usuarios.csv");
}
