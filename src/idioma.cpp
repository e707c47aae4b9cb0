// SPDX-License-Identifier: GPL-3.0-or-later
#include "idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool instalarTraduccionDeQt(QCoreApplication &aplicacion)
{
    auto *traductor = new QTranslator(&aplicacion);
    const QLocale espanol(QLocale::Spanish, QLocale::Spain);
    // Qt's own folder, or, where Qt is shipped beside the program (the Windows zip), the
    // translations folder there.
    const auto cargar = [&](const QString &carpeta) {
        return traductor->load(espanol, QStringLiteral("qtbase"), QStringLiteral("_"), carpeta);
    };
    if (!(cargar(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
            || cargar(QCoreApplication::applicationDirPath() + QStringLiteral("/translations")))
        || !QCoreApplication::installTranslator(traductor)) {
        delete traductor;
        return false;
    }
    return true;
}
