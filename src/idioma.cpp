// SPDX-License-Identifier: GPL-3.0-or-later
#include "idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// Qt's Spanish translation names the key "Control" in the menus' shortcuts; the key, the
// help box, the README and the manual say "Ctrl".
class TraduccionDeQt : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *contexto, const char *texto, const char *desambiguacion,
        int cuantos) const override
    {
        if (qstrcmp(contexto, "QShortcut") == 0 && qstrcmp(texto, "Ctrl") == 0)
            return QString::fromLatin1(texto);
        return QTranslator::translate(contexto, texto, desambiguacion, cuantos);
    }
};
}

bool instalarTraduccionDeQt(QCoreApplication &aplicacion)
{
    auto *traductor = new TraduccionDeQt(&aplicacion);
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
