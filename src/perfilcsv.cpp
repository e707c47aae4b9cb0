// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the profile file: its encodings, its separator, its rows.
#include "perfilcsv.h"

#include <QCoreApplication>

#include <QFileInfo>
#include <QStringDecoder>
#include <QVarLengthArray>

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

void anadirWindows1252(QString &texto, QByteArrayView bytes)
{
    const qsizetype inicio = texto.size();
    texto.resize(inicio + bytes.size());
    QChar *destino = texto.data() + inicio;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *destino++ = (byte >= 0x80 && byte < 0xA0) ? QChar(windows1252[byte - 0x80]) : QChar(byte);
    }
}

bool esFinDeLinea(QStringView texto, qsizetype i)
{
    return texto[i] == u'\n'
        || (texto[i] == u'\r' && (i + 1 == texto.size() || texto[i + 1] == u'\n'));
}

// The end of an unquoted field that starts at `i`: the separator or the line end.
qsizetype finDeCampo(QStringView texto, qsizetype i, QChar separador)
{
    const qsizetype n = texto.size();
    const QChar *datos = texto.data();
    while (i < n) {
        const QChar c = datos[i];
        if (c == separador || c == u'\n' || (c == u'\r' && esFinDeLinea(texto, i)))
            break;
        ++i;
    }
    return i;
}

// The fields of one record: views into the file's text, or into `propios` for a quoted
// field that had to be rebuilt (a doubled quote, a CR LF inside). Each field is made once.
struct Registro
{
    QVarLengthArray<QStringView, 8> campos;
    QList<QString> propios;
    int lineas = 0; // line ends the record spans, its own included

    void limpiar()
    {
        campos.clear();
        propios.clear();
        lineas = 0;
    }
};

// The inside of a quoted field with each doubled quote as one and each CR LF as LF.
QString desentrecomillar(QStringView dentro, QStringView cola)
{
    QString campo;
    campo.reserve(dentro.size() + cola.size());
    qsizetype desde = 0;
    for (qsizetype j = 0; j < dentro.size(); ++j) {
        const bool comillaDoble = dentro[j] == u'"';
        const bool crlf = dentro[j] == u'\r' && j + 1 < dentro.size() && dentro[j + 1] == u'\n';
        if (comillaDoble || crlf) {
            // One quote of the two kept; of a CR LF, the LF.
            campo += dentro.sliced(desde, j - desde + (comillaDoble ? 1 : 0));
            desde = j + (comillaDoble ? 2 : 1);
            if (comillaDoble)
                ++j;
        }
    }
    campo += dentro.sliced(desde);
    campo += cola;
    return campo;
}

// Reads the record that starts at `i` and leaves `i` after its line end (LF, CR LF, or a CR
// that ends the text). A field that begins with a double quote runs to its closing quote,
// across line ends, or to the end of the text when the quote is never closed.
void leerRegistro(QStringView texto, qsizetype &i, QChar separador, Registro &registro)
{
    registro.limpiar();
    const qsizetype n = texto.size();
    while (true) {
        QStringView campo;
        if (i < n && texto[i] == u'"') {
            const qsizetype inicio = ++i;
            bool limpio = true;
            while (i < n) {
                const QChar c = texto[i];
                if (c == u'"') {
                    if (i + 1 < n && texto[i + 1] == u'"') {
                        limpio = false;
                        i += 2;
                        continue;
                    }
                    break;
                }
                if (c == u'\n') {
                    ++registro.lineas;
                    if (i > inicio && texto[i - 1] == u'\r')
                        limpio = false;
                }
                ++i;
            }
            const QStringView dentro = texto.sliced(inicio, i - inicio);
            if (i < n)
                ++i; // the closing quote
            // Whatever follows a closing quote, up to the separator, belongs to the field.
            const qsizetype inicioCola = i;
            i = finDeCampo(texto, i, separador);
            const QStringView cola = texto.sliced(inicioCola, i - inicioCola);
            if (limpio && cola.isEmpty()) {
                campo = dentro;
            } else {
                registro.propios.append(desentrecomillar(dentro, cola));
                campo = registro.propios.constLast();
            }
        } else {
            const qsizetype inicio = i;
            i = finDeCampo(texto, i, separador);
            campo = texto.sliced(inicio, i - inicio);
        }
        registro.campos.append(campo);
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
        ++registro.lineas;
        break;
    }
}

// An empty line, or one of blanks only, is no data line.
bool esLineaVacia(const Registro &registro)
{
    return registro.campos.size() == 1 && registro.campos.first().trimmed().isEmpty();
}

bool sonCeldasVacias(const QStringView *campos, qsizetype cuantos)
{
    for (qsizetype c = 0; c < cuantos; ++c)
        if (!campos[c].trimmed().isEmpty())
            return false;
    return true;
}

// A number 0 or 1 as a sheet formats it: the digit, then maybe a decimal separator and zeros.
std::optional<bool> ceroOUno(QStringView celda)
{
    if (celda.isEmpty() || (celda[0] != u'0' && celda[0] != u'1'))
        return std::nullopt;
    if (celda.size() > 1) {
        if ((celda[1] != u'.' && celda[1] != u',') || celda.size() == 2)
            return std::nullopt;
        for (const QChar c : celda.sliced(2))
            if (c != u'0')
                return std::nullopt;
    }
    return celda[0] == u'1';
}

enum class Conversion { Aceptada, Columnas, Edad, DioLike, Vacia };

Conversion convertirCampos(const QStringView *campos, qsizetype cuantos, FilaPerfil &fila)
{
    if (sonCeldasVacias(campos, cuantos))
        return Conversion::Vacia;
    if (cuantos < camposPorFila)
        return Conversion::Columnas;
    const std::optional<int> edad = leerEdad(campos[2]);
    if (!edad)
        return Conversion::Edad;
    const std::optional<bool> dioLike = leerDioLike(campos[3]);
    if (!dioLike)
        return Conversion::DioLike;

    fila.nombre = campos[0].trimmed().toString();
    fila.carrera = campos[1].trimmed().toString();
    fila.edad = *edad;
    fila.dioLike = *dioLike;
    const QStringView intereses = campos[4].trimmed();
    // Quotes never stay in an interest, wherever they were in the cell.
    QString sinComillas;
    QStringView resto = intereses;
    if (intereses.contains(u'"')) {
        sinComillas = intereses.toString();
        sinComillas.remove(u'"');
        resto = sinComillas;
    }
    for (const QStringView interes : resto.tokenize(u';'))
        fila.intereses.append(interes.trimmed().toString());
    fila.imagen = campos[5].trimmed().toString();
    return Conversion::Aceptada;
}

// One line of the file, as UTF-8 when it is valid UTF-8, as Windows-1252 otherwise.
void anadirLinea(QString &texto, QByteArrayView linea)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decodificada = utf8.decode(linea);
    if (utf8.hasError())
        anadirWindows1252(texto, linea);
    else
        texto += decodificada;
}

bool empiezaPor(const QByteArray &bytes, qsizetype desde, QByteArrayView prefijo)
{
    return bytes.size() >= desde + prefijo.size()
        && QByteArrayView(bytes).sliced(desde, prefijo.size()) == prefijo;
}

QString cuantas(qsizetype n, const char *una, const char *varias)
{
    return QString::number(n) + u' ' + QString::fromUtf8(n == 1 ? una : varias);
}

} // namespace

QStringList dividirCampos(QStringView texto, QChar separador)
{
    qsizetype i = 0;
    Registro registro;
    leerRegistro(texto, i, separador, registro);
    QStringList campos;
    for (const QStringView campo : registro.campos)
        campos.append(campo.toString());
    return campos;
}

std::optional<bool> leerDioLike(QStringView celda)
{
    celda = celda.trimmed();
    if (const std::optional<bool> numero = ceroOUno(celda))
        return numero;
    for (const char16_t *si : { u"true", u"verdadero", u"sí", u"si", u"x" })
        if (celda.compare(QStringView(si), Qt::CaseInsensitive) == 0)
            return true;
    for (const char16_t *no : { u"", u"false", u"falso", u"no" })
        if (celda.compare(QStringView(no), Qt::CaseInsensitive) == 0)
            return false;
    return std::nullopt;
}

std::optional<int> leerEdad(QStringView celda)
{
    celda = celda.trimmed();
    if (celda.isEmpty())
        return 0;
    // A whole number a sheet formatted with decimals: 23.0, 23,00.
    const qsizetype coma = celda.indexOf(u',') >= 0 ? celda.indexOf(u',') : celda.indexOf(u'.');
    if (coma >= 0) {
        const QStringView decimales = celda.sliced(coma + 1);
        if (decimales.isEmpty())
            return std::nullopt;
        for (const QChar c : decimales)
            if (c != u'0')
                return std::nullopt;
        celda = celda.first(coma);
    }
    bool esNumero = false;
    const int edad = celda.toInt(&esNumero, 10);
    if (!esNumero)
        return std::nullopt;
    return edad;
}

std::optional<FilaPerfil> convertirFila(const QStringList &campos)
{
    QVarLengthArray<QStringView, 8> vistas;
    for (const QString &campo : campos)
        vistas.append(campo);
    FilaPerfil fila;
    if (convertirCampos(vistas.constData(), vistas.size(), fila) != Conversion::Aceptada)
        return std::nullopt;
    return fila;
}

QString decodificarWindows1252(const QByteArray &bytes)
{
    QString texto;
    anadirWindows1252(texto, bytes);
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
    QString texto = utf8.decode(bytes);
    if (!utf8.hasError())
        return texto;

    // Some line is not UTF-8: each line on its own. A line end is the same byte in both.
    const QByteArrayView todo = bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3)
                                                                 : QByteArrayView(bytes);
    const char fin = todo.contains('\n') ? '\n' : '\r';
    texto.clear();
    texto.reserve(todo.size());
    qsizetype desde = 0;
    while (desde < todo.size()) {
        qsizetype hasta = todo.indexOf(fin, desde);
        hasta = hasta < 0 ? todo.size() : hasta + 1;
        anadirLinea(texto, todo.sliced(desde, hasta - desde));
        desde = hasta;
    }
    return texto;
}

QString archivoQueNoEsTexto(const QByteArray &bytes)
{
    if (bytes.startsWith("PK\x03\x04")) {
        // OpenDocument puts its type first, uncompressed, in a member named "mimetype".
        if (empiezaPor(bytes, 30, "mimetype")) {
            const QByteArray tipo = bytes.mid(38, 80);
            if (tipo.startsWith("application/vnd.oasis.opendocument.spreadsheet"))
                return QStringLiteral("una hoja de cálculo .ods");
            if (tipo.startsWith("application/vnd.oasis.opendocument.text"))
                return QStringLiteral("un documento .odt");
        }
        if (bytes.contains("xl/"))
            return QStringLiteral("una hoja de cálculo .xlsx");
        if (bytes.contains("word/"))
            return QStringLiteral("un documento .docx");
        return QStringLiteral("un archivo comprimido .zip");
    }
    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return QStringLiteral("una hoja de cálculo .xls");
    if (bytes.startsWith("<?xml")
        && bytes.left(4096).contains("application/vnd.oasis.opendocument.spreadsheet"))
        return QStringLiteral("una hoja de cálculo .fods");
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("una imagen JPEG");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("una imagen PNG");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QStringLiteral("una imagen GIF");
    if (bytes.startsWith("RIFF") && empiezaPor(bytes, 8, "WEBP"))
        return QStringLiteral("una imagen WebP");
    if (bytes.startsWith("%PDF-"))
        return QStringLiteral("un documento PDF");
    return {};
}

QChar separadorDeCampos(QStringView texto)
{
    qsizetype i = 0;
    Registro cabecera;
    leerRegistro(texto, i, u',', cabecera);
    if (cabecera.campos.size() != 1)
        return u',';
    const qsizetype tabuladores = cabecera.campos.first().count(u'\t');
    const qsizetype puntosYComa = cabecera.campos.first().count(u';');
    if (tabuladores == 0 && puntosYComa == 0)
        return u',';
    return tabuladores > puntosYComa ? u'\t' : u';';
}

QString finesDeLineaSoloCr(QString texto)
{
    if (!texto.contains(u'\n'))
        texto.replace(u'\r', u'\n');
    return texto;
}

bool existeArchivo(const QString &ruta)
{
    return QFileInfo(ruta).isFile();
}

namespace {

// Where the first `lineas` lines of `bytes` end, LF included; the end when it has no more.
qsizetype finDeLineas(const QByteArray &bytes, qsizetype lineas)
{
    qsizetype fin = 0;
    for (qsizetype vistas = 0; vistas < lineas && fin < bytes.size(); ++vistas) {
        const qsizetype salto = bytes.indexOf('\n', fin);
        if (salto < 0)
            return bytes.size();
        fin = salto + 1;
    }
    return fin;
}

LecturaPerfiles leerLectura(
    const QByteArray &bytes, const ExisteFoto &existeFoto, qsizetype maximoFilas)
{
    LecturaPerfiles lectura;
    lectura.noEsTexto = archivoQueNoEsTexto(bytes);
    if (!lectura.noEsTexto.isEmpty())
        return lectura;

    const QString decodificado = finesDeLineaSoloCr(decodificarArchivoPerfiles(bytes));
    const QStringView texto(decodificado);
    lectura.separador = separadorDeCampos(texto);

    // One row a line, about: the list is allocated once.
    const qsizetype lineas = texto.count(u'\n');
    lectura.filas.reserve(maximoFilas > 0 ? qMin(lineas, maximoFilas) : lineas);
    Registro registro;
    qsizetype i = 0;
    leerRegistro(texto, i, lectura.separador, registro); // the header
    int linea = 1 + registro.lineas;
    while (i < texto.size()) {
        leerRegistro(texto, i, lectura.separador, registro);
        const int inicio = linea;
        linea += registro.lineas;
        if (esLineaVacia(registro))
            continue;
        FilaPerfil fila;
        const qsizetype cuantos = registro.campos.size();
        Conversion conversion = convertirCampos(registro.campos.constData(), cuantos, fila);
        bool separadorSinComillas = false;
        if (conversion == Conversion::Aceptada && cuantos > camposPorFila && !fila.imagen.isEmpty()
            && !existeFoto(fila.imagen)) {
            conversion = Conversion::Columnas;
            separadorSinComillas = true;
        }
        if (conversion != Conversion::Vacia)
            ++lectura.lineasDeDatos;
        if (conversion == Conversion::Aceptada) {
            lectura.filas.append(std::move(fila));
            if (lectura.filas.size() == maximoFilas && i < texto.size()) {
                lectura.completa = false;
                break;
            }
            continue;
        }
        FilaOmitida omitida;
        omitida.linea = inicio;
        omitida.campos = int(cuantos);
        omitida.separadorSinComillas = separadorSinComillas;
        switch (conversion) {
        case Conversion::Vacia:
            omitida.motivo = MotivoOmision::Vacia;
            break;
        case Conversion::Columnas:
            omitida.motivo = MotivoOmision::Columnas;
            break;
        case Conversion::Edad:
        case Conversion::DioLike:
            omitida.motivo = MotivoOmision::Valor;
            omitida.columna = conversion == Conversion::Edad ? QStringLiteral("Edad")
                                                             : QStringLiteral("DioLike");
            omitida.valor
                = registro.campos[conversion == Conversion::Edad ? 2 : 3].trimmed().toString();
            break;
        case Conversion::Aceptada:
            break;
        }
        lectura.omitidas.append(std::move(omitida));
    }
    return lectura;
}

} // namespace

LecturaPerfiles leerPerfilesConRecuento(
    const QByteArray &bytes, const ExisteFoto &existeFoto, qsizetype maximoFilas)
{
    // The first rows of a long file from its first lines alone, when those hold them and
    // more: a line ends at the same byte in UTF-8 and in Windows-1252, not in UTF-16.
    if (maximoFilas > 0 && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF")) {
        const qsizetype corte = finDeLineas(bytes, 2 * maximoFilas + 1);
        if (corte < bytes.size()) {
            LecturaPerfiles primeras = leerLectura(bytes.first(corte), existeFoto, maximoFilas);
            if (!primeras.completa)
                return primeras;
        }
    }
    return leerLectura(bytes, existeFoto, maximoFilas);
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

QString avisoDeLectura(const LecturaPerfiles &lectura, const QString &ruta)
{
    if (!lectura.noEsTexto.isEmpty()) {
        const bool hoja = lectura.noEsTexto.contains(QStringLiteral("hoja de cálculo"));
        return QStringLiteral("El archivo ") + ruta
            + QStringLiteral(" no es un archivo de texto: parece ") + lectura.noEsTexto
            + (hoja ? QStringLiteral(": expórtala como CSV.")
                    : QStringLiteral(", no un archivo de perfiles CSV."));
    }

    QList<const FilaOmitida *> columnas, valores, vacias;
    bool pista = false;
    for (const FilaOmitida &omitida : lectura.omitidas) {
        if (omitida.motivo == MotivoOmision::Columnas) {
            columnas << &omitida;
            pista = pista || omitida.separadorSinComillas;
        } else if (omitida.motivo == MotivoOmision::Valor) {
            valores << &omitida;
        } else {
            vacias << &omitida;
        }
    }
    if (columnas.isEmpty() && valores.isEmpty())
        return {};
    if (lectura.filas.isEmpty() && valores.isEmpty() && !pista) {
        return QStringLiteral("El archivo ") + ruta
            + QStringLiteral(" no tiene ninguna línea con las seis columnas (Nombre, Carrera, "
                             "Edad, DioLike, Intereses, Imagen).");
    }

    // The first few lines of each kind: enough to find them in the sheet.
    constexpr int primeras = 5;
    auto lineas = [](const QList<const FilaOmitida *> &filas, bool conValor) {
        QStringList partes;
        for (qsizetype k = 0; k < filas.size() && k < primeras; ++k) {
            QString parte = QString::number(filas[k]->linea);
            if (conValor)
                parte += QStringLiteral(": %1 «%2»").arg(filas[k]->columna, filas[k]->valor);
            partes << parte;
        }
        QString texto = (filas.size() == 1 ? QStringLiteral("línea ") : QStringLiteral("líneas "))
            + partes.join(QStringLiteral(", "));
        if (filas.size() > primeras)
            texto += QStringLiteral("…");
        return texto;
    };

    const qsizetype total = columnas.size() + valores.size() + vacias.size();
    QString texto = QStringLiteral("Del archivo ") + ruta + QStringLiteral(" no se cargaron ")
        + cuantas(total, "fila:", "filas:");
    if (!columnas.isEmpty()) {
        texto += QStringLiteral("\n• ") + QString::number(columnas.size())
            + QStringLiteral(" con un número de columnas distinto de seis (")
            + lineas(columnas, false) + QStringLiteral(").");
        if (pista) {
            const QString separador = lectura.separador == u'\t'
                ? QStringLiteral("tabuladores")
                : QStringLiteral("'%1'").arg(lectura.separador);
            texto += QStringLiteral(" ¿Celdas con %1 sin comillas?").arg(separador);
        }
    }
    if (!valores.isEmpty())
        texto += QStringLiteral("\n• ") + QString::number(valores.size())
            + QStringLiteral(" con un valor que no se puede leer (") + lineas(valores, true)
            + QStringLiteral(").");
    if (!vacias.isEmpty())
        texto += QStringLiteral("\n• ") + cuantas(vacias.size(), "vacía", "vacías")
            + QStringLiteral(" (") + lineas(vacias, false) + QStringLiteral(").");
    texto += lectura.filas.isEmpty()
        ? QStringLiteral("\nNo quedó ningún perfil que mostrar.")
        : QStringLiteral("\nSe cargaron ") + cuantas(lectura.filas.size(), "perfil.", "perfiles.");
    return texto;
}
