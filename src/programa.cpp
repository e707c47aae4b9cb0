// SPDX-License-Identifier: GPL-3.0-or-later
#include "programa.h"

#include "eleccionperfiles.h"
#include "mainwindow.h"

Programa::Programa(const QString &rutaPerfiles, QObject *parent)
    : QObject(parent)
{
    crearVentana(rutaPerfiles);
}

Programa::~Programa()
{
    // The window is made without a parent, so it is deleted here.
    delete m_ventana;
}

void Programa::mostrar()
{
    m_ventana->show();
}

void Programa::crearVentana(const QString &ruta)
{
    m_ventana = ruta.isEmpty() ? new MainWindow : new MainWindow(ruta);
    // Each window needs its own connection, since the old one goes with its sender.
    connect(m_ventana, &MainWindow::perfilesElegidos, this, &Programa::empezarDeNuevo);
}

// The old window goes once its menu's signal is done; the new one takes its place.
void Programa::empezarDeNuevo(const QString &ruta)
{
    recordarPerfiles(ruta);
    // Kept before crearVentana() overwrites m_ventana, the sole pointer to the old window.
    MainWindow *anterior = m_ventana;
    const QRect donde = anterior->geometry();
    const bool visible = anterior->isVisible();
    crearVentana(ruta);
    if (visible) {
        m_ventana->setGeometry(donde);
        m_ventana->show();
    }
    // Hidden only after the new one shows, so a visible program keeps a window on screen.
    anterior->hide();
    anterior->deleteLater();
}
