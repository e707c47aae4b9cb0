// SPDX-License-Identifier: GPL-3.0-or-later
#include "eleccionperfiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Settles which profile file to open and keeps the last choice in an INI file. A path on the
// command line wins and is not stored; otherwise the remembered one is returned. Paths are made
// absolute on both routes, so a stored choice does not depend on the folder of a later run.
const QString clavePerfiles = QStringLiteral("perfiles/archivo");

QSettings ajustes()
{
    // A file named after the program in its own config folder, which the tests' mode moves.
    return QSettings(QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                         .filePath(QStringLiteral("kerimba.conf")),
        QSettings::IniFormat);
}

} // namespace

QString perfilesDelArranque(const QStringList &argumentos)
{
    QCommandLineParser opciones;
    opciones.setApplicationDescription(
        QStringLiteral("Encuentra a otros estudiantes de tu universidad."));
    opciones.addHelpOption();
    opciones.addPositionalArgument(QStringLiteral("perfiles"),
        QStringLiteral("El archivo de perfiles (CSV) que abrir."),
        QStringLiteral("[perfiles.csv]"));
    // --help prints and end the program, as every command does.
    opciones.process(argumentos);
    const QStringList posicionales = opciones.positionalArguments();
    if (!posicionales.isEmpty())
        return QDir::cleanPath(QDir::current().absoluteFilePath(posicionales.first()));
    return perfilesRecordados();
}

QString perfilesRecordados()
{
    return ajustes().value(clavePerfiles).toString();
}

void recordarPerfiles(const QString &ruta)
{
    QSettings guardados = ajustes();
    // An empty path must drop the key: made absolute, it would become the current folder.
    if (ruta.isEmpty())
        guardados.remove(clavePerfiles);
    else
        guardados.setValue(clavePerfiles, QDir::cleanPath(QDir::current().absoluteFilePath(ruta)));
}
