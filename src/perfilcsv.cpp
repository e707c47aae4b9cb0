#include "perfilcsv.h"

#include <QStringDecoder>

QStringList dividirCampos(QStringView linea, QChar separador)
{
    QStringList campos;
    QString campo;
    qsizetype i = 0;
    const qsizetype n = linea.size();
    while (true) {
        campo.clear();
        if (i < n && linea[i] == u'"') {
            ++i;
            while (i < n) {
                if (linea[i] == u'"') {
                    if (i + 1 < n && linea[i + 1] == u'"') {
                        campo += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                campo += linea[i++];
            }
        }
        // Unquoted text, or whatever follows a closing quote, up to the separator.
        while (i < n && linea[i] != separador)
            campo += linea[i++];
        campos.append(campo);
        if (i >= n)
            break;
        ++i;
    }
    return campos;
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

QString decodificarArchivoPerfiles(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    return utf8.decode(bytes);
}

QList<FilaPerfil> leerPerfiles(const QByteArray &bytes)
{
    const QString texto = decodificarArchivoPerfiles(bytes);
    QList<FilaPerfil> filas;
    bool esCabecera = true;
    for (QStringView linea : QStringView(texto).split(u'\n')) {
        if (linea.endsWith(u'\r'))
            linea.chop(1);
        if (esCabecera) {
            esCabecera = false;
            continue;
        }
        if (auto fila = convertirFila(dividirCampos(linea)))
            filas.append(std::move(*fila));
    }
    return filas;
}
