// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef APOYO_H
#define APOYO_H

#include "jpeg.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

class QWidget;

// A modal box as the user saw it.
struct CajaVista
{
    QString titulo;
    QString texto;
    QString padre; // object name of the box's parent window
    QStringList otrasVisibles; // object names of the other visible top-level windows
};

// Answers every modal message box from a timer, the way a user would press Ok,
// and remembers what each one said. Other modal dialogs go to `alAbrirDialogo`.
class RespondedorModales : public QObject
{
    Q_OBJECT
public:
    explicit RespondedorModales(QObject *parent = nullptr);
    ~RespondedorModales() override;

    QList<CajaVista> cajas;
    // Runs while a message box is still open, before Ok is pressed.
    std::function<void(const CajaVista &)> alVerCaja;
    std::function<void(QWidget *)> alAbrirDialogo;

    QStringList titulos() const;
    QStringList textos() const;

private:
    void revisar();
    QTimer m_timer;
    QPointer<QWidget> m_ultimoDialogo;
};

// Collects every message written to Qt's log while it lives.
class CapturaLog
{
public:
    CapturaLog();
    ~CapturaLog();
    QStringList mensajes() const;
};

// A fresh temporary folder as the working directory, where the conversation files
// go; the previous working directory comes back before the folder is removed.
class DirectorioDeTrabajo : public QTemporaryDir
{
public:
    DirectorioDeTrabajo();
    ~DirectorioDeTrabajo();
    bool isValid() const { return m_enUso; }

private:
    QString m_previo;
    bool m_enUso = false;
};

// A fresh temporary folder as XDG_CACHE_HOME, where the thumbnails go; the previous
// value comes back when it goes.
class CacheTemporal : public QTemporaryDir
{
public:
    CacheTemporal();
    ~CacheTemporal();
    QString miniaturas() const { return filePath(QStringLiteral("thumbnails/x-large")); }

private:
    QByteArray m_previa;
    bool m_habia = false;
};

// The object names of the visible top-level windows but `salvo`: what a test left open.
QStringList ventanasVisibles(const QWidget *salvo = nullptr);

QByteArray leerArchivo(const QString &ruta);
void escribirArchivo(const QString &ruta, const QByteArray &contenido);

#endif
