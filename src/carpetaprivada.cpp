// SPDX-License-Identifier: GPL-3.0-or-later
#include "carpetaprivada.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

bool crearCarpetaPrivada(const QString &ruta)
{
    if (ruta.isEmpty())
        return false;
    // Missing folders, topmost first, so each parent is made before its child: with only /a there,
    // /a/b/c gives /a/b, /a/b/c. The contains check ends the climb at a missing root, which is its
    // own parent.
    QStringList faltan;
    for (QString carpeta = QDir::cleanPath(QDir(ruta).absolutePath());
         !QFileInfo(carpeta).exists() && !faltan.contains(carpeta);
         carpeta = QFileInfo(carpeta).absolutePath())
        faltan.prepend(carpeta);
    // QDir::mkpath would make each with the umask's permissions (0755 as a rule).
    for (const QString &carpeta : std::as_const(faltan)) {
        if (!QDir().mkdir(carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            && !QFileInfo(carpeta).isDir())
            return false;
    }
    return QFileInfo(ruta).isDir();
}
