// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROGRAMA_H
#define PROGRAMA_H

#include <QObject>
#include <QString>

class MainWindow;

// What main runs: the main window on a profile file, started over on another one when the
// user chooses it in the window (the choice remembered for the next start).
class Programa : public QObject
{
    Q_OBJECT

public:
    // `rutaPerfiles` empty: the sample beside the executable.
    explicit Programa(const QString &rutaPerfiles, QObject *parent = nullptr);
    ~Programa() override;

    MainWindow *ventana() const { return m_ventana; }
    void mostrar();

private:
    void empezarDeNuevo(const QString &ruta);
    void crearVentana(const QString &ruta);

    MainWindow *m_ventana = nullptr;
};

#endif
