// SPDX-License-Identifier: GPL-3.0-or-later
// The decisions file on disk: where it is, reading it, setting it aside, writing it whole.
#include "archivodecisiones.h"

#include "causa.h"
#include "reloj.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>

namespace {
void decir(QString *causa, const QString &texto)
{
    if (causa)
        *causa = texto;
}

bool existeEntrada(const QString &ruta)
{
    const QFileInfo info(ruta);
    return info.exists() || info.isSymLink();
}

// The cause of a failed open or write of `archivo`, read from errno right after it.
QString causaDe(const QFileDevice &archivo, int numero)
{
    if (archivo.error() == QFileDevice::PermissionsError)
        return Causa::sinPermiso();
    if (archivo.error() == QFileDevice::ResourceError && numero == 0)
        return Causa::discoLleno();
    return numero != 0 ? Causa::delSistema(numero) : archivo.errorString();
}
}

QString rutaArchivoDecisiones()
{
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (carpeta.isEmpty())
        return {};
    return QDir(carpeta).filePath(QStringLiteral("decisiones.json"));
}

LecturaDecisiones leerArchivoDecisiones(const QString &ruta)
{
    LecturaDecisiones lectura;
    if (!existeEntrada(ruta)) {
        lectura.usuarios = QList<DecisionesDeUsuario>();
        return lectura;
    }
    const QFileInfo info(ruta);
    if (info.isDir()) {
        lectura.causa = Causa::esCarpeta();
        return lectura;
    }
    QFile archivo(ruta);
    errno = 0;
    if (!archivo.open(QIODevice::ReadOnly)) {
        lectura.causa = causaDe(archivo, errno);
        return lectura;
    }
    lectura.usuarios = leerDecisiones(archivo.readAll());
    if (!lectura.usuarios)
        lectura.causa = QStringLiteral("No es un archivo de decisiones de Kerimba, o está dañado.");
    return lectura;
}

QString apartarArchivoDecisiones(const QString &ruta, QString *causa)
{
    const QString base = ruta + QStringLiteral(".apartado-")
        + Reloj::ahora().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString destino = base;
    for (int vez = 2; existeEntrada(destino); ++vez)
        destino = base + u'-' + QString::number(vez);
    errno = 0;
    if (QDir().rename(ruta, destino))
        return destino;
    decir(causa, errno != 0 ? Causa::delSistema(errno) : Causa::sinPermiso());
    return {};
}

bool escribirArchivoDecisiones(
    const QString &ruta, const QList<DecisionesDeUsuario> &usuarios, QString *causa)
{
    const QString carpeta = QFileInfo(ruta).absolutePath();
    if (!QDir().mkpath(carpeta)) {
        decir(causa,
            QFileInfo(carpeta).exists() || QFileInfo(carpeta).isSymLink()
                ? QStringLiteral("En lugar de la carpeta %1 hay un archivo.").arg(carpeta)
                : QStringLiteral("No se pudo crear la carpeta %1.").arg(carpeta));
        return false;
    }
    if (QFileInfo(ruta).isDir()) {
        decir(causa, Causa::esCarpeta());
        return false;
    }
    const QByteArray contenido = escribirDecisiones(usuarios);
    QSaveFile archivo(ruta);
    errno = 0;
    if (!archivo.open(QIODevice::WriteOnly)) {
        decir(causa, causaDe(archivo, errno));
        return false;
    }
    if (archivo.write(contenido) != contenido.size() || !archivo.commit()) {
        decir(causa, causaDe(archivo, errno));
        return false;
    }
    return true;
}
