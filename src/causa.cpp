// SPDX-License-Identifier: GPL-3.0-or-later
// The causes of a failed read or write, in plain Spanish words.
#include "causa.h"

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Turns an errno value or a Windows error code into a Spanish sentence ready to show. The
// functions without parameters hold wordings that the two translators share, so one cause reads
// the same on either path. No state is kept and errno is never read here: the caller passes the
// number in.
QString Causa::enlace()
{
    return QStringLiteral("En su lugar hay un enlace simbólico, y Kerimba no escribe a través de "
                          "enlaces.");
}

QString Causa::noEsArchivo()
{
    return QStringLiteral("En su lugar hay algo que no es un archivo normal.");
}

QString Causa::esCarpeta()
{
    return QStringLiteral("En su lugar hay una carpeta.");
}

QString Causa::bloqueado()
{
    return QStringLiteral("Otro programa lo tiene bloqueado.");
}

QString Causa::discoLleno()
{
    return QStringLiteral("El disco está lleno.");
}

QString Causa::sinPermiso()
{
    return QStringLiteral("No hay permiso para usarlo.");
}

QString Causa::delSistema(int numero)
{
    switch (numero) {
    case ELOOP:
        return enlace();
    case EISDIR:
        return esCarpeta();
    case ENOSPC:
    // A file over the size limit, or a used-up quota where the platform defines one, also reads as
    // a full disk.
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return discoLleno();
    case EACCES:
    case EPERM:
        return sinPermiso();
    case EROFS:
        return QStringLiteral("El disco es de solo lectura.");
    case ENOENT:
        return QStringLiteral("La carpeta que debe contenerlo no existe.");
    case ENOTDIR:
        return QStringLiteral("Una parte de la ruta no es una carpeta.");
    // On Linux this equals EAGAIN, so adding a case for that too would not compile.
    case EWOULDBLOCK:
        return bloqueado();
    default:
        // strerror gives bytes in the locale's encoding, in a buffer a later call may overwrite;
        // the QString keeps its own copy.
        return QStringLiteral("El sistema dice: %1.")
            .arg(QString::fromLocal8Bit(std::strerror(numero)));
    }
}

#ifdef Q_OS_WIN
QString Causa::deWindows(unsigned long codigo, const QString &otra)
{
    switch (codigo) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return bloqueado();
    case ERROR_ACCESS_DENIED:
        return sinPermiso();
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return discoLleno();
    case ERROR_WRITE_PROTECT:
        // Same words as EROFS above, written out twice: change both together.
        return QStringLiteral("El disco es de solo lectura.");
    case ERROR_PATH_NOT_FOUND:
        return QStringLiteral("La carpeta que debe contenerlo no existe.");
    default:
        // ERROR_FILE_NOT_FOUND ends here, unlike ENOENT, which covers a missing file and folder
        // alike.
        return otra;
    }
}
#endif
