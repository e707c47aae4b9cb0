// SPDX-License-Identifier: GPL-3.0-or-later
#include "carpetascompartidas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// Written by escribirCompartidas and demanded by leerCompartidas: raising it makes files with the
// old number read as holding no pairs.
constexpr int formatoCompartidas = 1;
}

QList<ParCompartido> leerCompartidas(const QByteArray &contenido)
{
    QList<ParCompartido> pares;
    // Bytes that do not parse give a null document, whose object is empty; "formato" then reads as
    // 0 and the check below returns no pairs.
    const QJsonDocument documento = QJsonDocument::fromJson(contenido);
    if (documento.object().value(u"formato").toInt() != formatoCompartidas)
        return pares;
    const QJsonArray lista = documento.object().value(u"pares").toArray();
    for (const QJsonValue &valor : lista) {
        const QJsonObject objeto = valor.toObject();
        ParCompartido par;
        par.clavePropia = objeto.value(u"propia").toString();
        par.claveOtra = objeto.value(u"otra").toString();
        par.carpeta = objeto.value(u"carpeta").toString();
        const QJsonObject leido = objeto.value(u"leido").toObject();
        // The -1 stands for a missing or non-numeric position: it fails the range check below, so
        // the pair keeps its default mark.
        const double posicion = leido.value(u"posicion").toDouble(-1);
        const QByteArray huella = QByteArray::fromBase64(
            leido.value(u"huella").toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Up to 9.0e15, under 2^53, a double holds every whole number exactly and the cast to
        // qint64 cannot overflow. A "huella" longer than "posicion" drops the mark but not the
        // pair: 5 bytes at position 4 are refused. Broken base64 decodes to empty, which passes
        // with the position kept.
        if (posicion >= 0 && posicion <= 9.0e15 && huella.size() <= posicion) {
            par.leido.posicion = qint64(posicion);
            par.leido.huella = huella;
        }
        // An entry that is not an object ends here too, since its keys come out empty.
        if (par.clavePropia.isEmpty() || par.claveOtra.isEmpty())
            continue;
        pares.append(par);
    }
    return pares;
}

QByteArray escribirCompartidas(const QList<ParCompartido> &pares)
{
    QJsonArray lista;
    for (const ParCompartido &par : pares) {
        QJsonObject objeto { { QStringLiteral("propia"), par.clavePropia },
            { QStringLiteral("otra"), par.claveOtra } };
        if (!par.carpeta.isEmpty())
            objeto.insert(QStringLiteral("carpeta"), par.carpeta);
        // A mark at position 0 is left out, like an empty folder above; the reader gives the
        // defaults back for both.
        if (par.leido.posicion > 0)
            objeto.insert(QStringLiteral("leido"),
                QJsonObject { { QStringLiteral("posicion"), double(par.leido.posicion) },
                    { QStringLiteral("huella"),
                        QString::fromLatin1(par.leido.huella.toBase64()) } });
        lista.append(objeto);
    }
    const QJsonObject raiz { { QStringLiteral("formato"), formatoCompartidas },
        { QStringLiteral("pares"), lista } };
    return QJsonDocument(raiz).toJson(QJsonDocument::Indented);
}

CarpetasCompartidas::CarpetasCompartidas()
    : CarpetasCompartidas(rutaPorDefecto())
{ }

CarpetasCompartidas::CarpetasCompartidas(const QString &ruta)
    : m_ruta(ruta)
{
    QFile archivo(m_ruta);
    // An empty path reads nothing, and guardar then returns false on every change, which lives in
    // memory alone.
    if (!m_ruta.isEmpty() && archivo.open(QIODevice::ReadOnly))
        m_pares = leerCompartidas(archivo.read(4 * 1024 * 1024));
}

QString CarpetasCompartidas::rutaPorDefecto()
{
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (carpeta.isEmpty())
        return {};
    return QDir(carpeta).filePath(QStringLiteral("compartidas.json"));
}

const ParCompartido *CarpetasCompartidas::buscar(
    const QString &clavePropia, const QString &claveOtra) const
{
    // The order of the keys counts: ("a", "b") does not find a pair kept as ("b", "a"). The
    // pointer returned goes into m_pares, so it holds only until the list changes.
    for (const ParCompartido &par : m_pares)
        if (par.clavePropia == clavePropia && par.claveOtra == claveOtra)
            return &par;
    return nullptr;
}

ParCompartido *CarpetasCompartidas::buscar(const QString &clavePropia, const QString &claveOtra)
{
    // std::as_const picks the const overload; without it this one would call itself without end.
    return const_cast<ParCompartido *>(std::as_const(*this).buscar(clavePropia, claveOtra));
}

ParCompartido &CarpetasCompartidas::par(const QString &clavePropia, const QString &claveOtra)
{
    if (ParCompartido *hallado = buscar(clavePropia, claveOtra))
        return *hallado;
    // The new pair is in memory only until a caller runs guardar. Appending may move the list's
    // storage, so references obtained earlier must not be used afterwards.
    m_pares.append({ clavePropia, claveOtra, QString(), MarcaDeLectura() });
    return m_pares.last();
}

QString CarpetasCompartidas::carpeta(const QString &clavePropia, const QString &claveOtra) const
{
    const ParCompartido *hallado = buscar(clavePropia, claveOtra);
    return hallado ? hallado->carpeta : QString();
}

bool CarpetasCompartidas::compartir(
    const QString &clavePropia, const QString &claveOtra, const QString &carpeta)
{
    ParCompartido &hallado = par(clavePropia, claveOtra);
    // What was read of another folder's file says nothing of this folder's.
    if (hallado.carpeta != carpeta)
        hallado.leido = MarcaDeLectura();
    // Set only after the comparison above, which needs the old folder. Sharing the same folder
    // again keeps the mark.
    hallado.carpeta = carpeta;
    return guardar();
}

bool CarpetasCompartidas::dejarDeCompartir(const QString &clavePropia, const QString &claveOtra)
{
    ParCompartido *hallado = buscar(clavePropia, claveOtra);
    if (!hallado)
        return true;
    // The pointer's distance from the start of the list is the pair's index. The whole entry goes,
    // reading mark included, and hallado is not valid afterwards.
    m_pares.removeAt(hallado - m_pares.data());
    return guardar();
}

MarcaDeLectura CarpetasCompartidas::leido(
    const QString &clavePropia, const QString &claveOtra) const
{
    const ParCompartido *hallado = buscar(clavePropia, claveOtra);
    return hallado ? hallado->leido : MarcaDeLectura();
}

bool CarpetasCompartidas::marcarLeido(
    const QString &clavePropia, const QString &claveOtra, const MarcaDeLectura &marca)
{
    ParCompartido &hallado = par(clavePropia, claveOtra);
    // An unchanged mark costs no write to disk. A pair that par has just added with a default mark
    // also returns here when given that mark, and reaches the file with the next save.
    if (hallado.leido == marca)
        return true;
    hallado.leido = marca;
    return guardar();
}

bool CarpetasCompartidas::guardar()
{
    if (m_ruta.isEmpty())
        return false;
    const QByteArray contenido = escribirCompartidas(m_pares);
    QSaveFile archivo(m_ruta);
    // The order matters: the folder must exist before QSaveFile can open its temporary file in it.
    // The first step that fails ends the chain, a short write included, so commit is not reached
    // and the previous file stays as it was.
    return QDir().mkpath(QFileInfo(m_ruta).absolutePath()) && archivo.open(QIODevice::WriteOnly)
        && archivo.write(contenido) == contenido.size() && archivo.commit();
}
