// SPDX-License-Identifier: GPL-3.0-or-later
// The card's photo box: the shown profile's photo, the wait for it and the photos ahead.
#include "fotodelatarjeta.h"

#include "almacenfotos.h"
#include "fotos.h"
#include "plazos.h"
#include "sesion.h"

#include <QEventLoop>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScreen>
#include <QTimer>

namespace {
// The box of a card whose photo cannot be shown (yet).
void mostrarSinFoto(QLabel *foto)
{
    foto->setText(QStringLiteral("No hay imagen disponible"));
    foto->setAlignment(Qt::AlignCenter);
}

// The box of a slow start: `hechas` of `total` photos in, and "Cancelar" to go on without
// the rest.
QProgressDialog *mostrarProgresoDeCarga(QWidget *ventana, int hechas, int total)
{
    auto *progreso
        = new QProgressDialog(QStringLiteral("Cargando perfiles…"), QStringLiteral("Cancelar"), 0,
            total, ventana, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    progreso->setWindowTitle(QStringLiteral("Kerimba"));
    progreso->setWindowModality(Qt::ApplicationModal);
    progreso->setAutoClose(false);
    progreso->setAutoReset(false);
    auto *barra = new QProgressBar(progreso);
    barra->setFormat(QStringLiteral("%v de %m"));
    progreso->setBar(barra);
    progreso->setRange(0, total);
    progreso->setValue(hechas);
    // Over the window when it shows already, else in the middle of the screen.
    progreso->adjustSize();
    const QRect zona
        = ventana->isVisible() ? ventana->frameGeometry() : ventana->screen()->availableGeometry();
    progreso->move(zona.center() - progreso->rect().center());
    progreso->show();
    return progreso;
}
}

void describirFoto(QLabel *foto, const Usuario *usuario, bool conFoto)
{
    if (usuario && conFoto)
        foto->setAccessibleName(QStringLiteral("Foto de ") + usuario->nombre());
    else
        foto->setAccessibleName(QStringLiteral("Sin foto"));
    foto->setAccessibleDescription(usuario
            ? QStringLiteral("La foto del perfil de ") + usuario->nombre()
            : QStringLiteral("No hay perfiles disponibles"));
}

FotoDeLaTarjeta::FotoDeLaTarjeta(QLabel *caja, const SesionDeMatches *sesion, QWidget *ventana)
    : QObject(ventana)
    , m_caja(caja)
    , m_sesion(sesion)
    , m_ventana(ventana)
    , m_fotos(std::make_shared<AlmacenFotos>(limiteFotoPantalla(caja->size())))
{
    connect(m_fotos.get(), &AlmacenFotos::fotoTerminada, this, &FotoDeLaTarjeta::terminada);
}

void FotoDeLaTarjeta::esperarPrimera()
{
    if (m_esperada.isEmpty())
        return;
    const PlazosDeArranque &plazos = PlazosDeArranque::actuales();
    QStringList primeras { m_esperada };
    int total = 1;
    QEventLoop bucle;
    QPointer<QProgressDialog> progreso;
    bool cancelado = false;
    connect(m_fotos.get(), &AlmacenFotos::fotoTerminada, &bucle, [&](const QString &ruta) {
        if (!primeras.removeOne(ruta))
            return;
        if (progreso)
            progreso->setValue(total - int(primeras.size()));
        if (!primeras.contains(m_esperada))
            bucle.quit();
    });
    QTimer::singleShot(plazos.esperaFotoMs, &bucle, &QEventLoop::quit);
    QTimer::singleShot(plazos.esperaSinDialogoMs, &bucle, [&] {
        // A slow start: the next cards' photos are decoded meanwhile, and counted too.
        anticipar();
        const QList<Usuario> &usuarios = m_sesion->listaUsuarios();
        const int perfiles = int(usuarios.size());
        for (int i = 1; i <= plazos.fotosAnticipadas && i < perfiles; ++i) {
            const QString ruta = usuarios.at((m_sesion->indiceMostrado() + i) % perfiles).imagen();
            if (m_fotos->enCurso(ruta) && !primeras.contains(ruta))
                primeras << ruta;
        }
        total = int(primeras.size());
        progreso = mostrarProgresoDeCarga(m_ventana, total - int(primeras.size()), total);
        connect(progreso, &QProgressDialog::canceled, &bucle, [&] {
            cancelado = true;
            bucle.quit();
        });
    });
    bucle.exec();
    delete progreso;
    // A photo only late keeps its empty box until it comes or its own time is up (mostrar).
    if (!m_esperada.isEmpty() && !cancelado)
        mostrarSinFoto(m_caja);
}

// A photo on its way leaves the box empty until it comes (terminada) or its time is up.
void FotoDeLaTarjeta::mostrar()
{
    const Usuario &usuario = m_sesion->listaUsuarios().at(m_sesion->indiceMostrado());
    const QString ruta = usuario.imagen();
    QPixmap foto;
    const AlmacenFotos::Estado estado = m_fotos->pedir(ruta, &foto);
    // The same photo waited for again (the window shown, resized) keeps its first deadline.
    const bool yaEsperada = ruta == m_esperada;
    m_esperada.clear();
    if (estado == AlmacenFotos::Estado::Lista) {
        m_caja->setPixmap(
            foto.scaled(m_caja->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else if (estado == AlmacenFotos::Estado::Pendiente) {
        m_esperada = ruta;
        if (!yaEsperada)
            m_finDeEspera = QDeadlineTimer(PlazosDeArranque::actuales().esperaFotoMs);
        if (m_finDeEspera.hasExpired())
            mostrarSinFoto(m_caja);
        else
            m_caja->clear();
        if (!m_plazo) {
            m_plazo = new QTimer(this);
            m_plazo->setSingleShot(true);
            // Too long: the placeholder stands in, until the photo comes.
            connect(m_plazo, &QTimer::timeout, this, [this] {
                if (!m_esperada.isEmpty())
                    mostrarSinFoto(m_caja);
            });
        }
        if (!m_finDeEspera.hasExpired())
            m_plazo->start(int(m_finDeEspera.remainingTime()));
    } else {
        mostrarSinFoto(m_caja);
    }
    describirFoto(m_caja, &usuario, estado == AlmacenFotos::Estado::Lista);

    if (m_anticipando)
        pedirLasSiguientes();
}

void FotoDeLaTarjeta::anticipar()
{
    m_anticipando = true;
    pedirLasSiguientes();
}

// The photos of the next cards decoded in the background; the one before kept if it is in.
void FotoDeLaTarjeta::pedirLasSiguientes()
{
    const QList<Usuario> &usuarios = m_sesion->listaUsuarios();
    if (usuarios.isEmpty())
        return;
    QStringList siguientes;
    const int total = int(usuarios.size());
    const int actual = m_sesion->indiceMostrado() < total ? m_sesion->indiceMostrado() : 0;
    for (int i = 1; i <= PlazosDeArranque::actuales().fotosAnticipadas && i < total; ++i)
        siguientes << usuarios.at((actual + i) % total).imagen();
    QStringList anterior;
    if (actual > 0)
        anterior << usuarios.at(actual - 1).imagen();
    m_fotos->anticipar(siguientes, anterior);
}

// A photo came in: shown if the card still waits for that very photo, never on another
// profile's card.
void FotoDeLaTarjeta::terminada(const QString &ruta)
{
    if (!m_esperada.isEmpty() && ruta == m_esperada && !m_sesion->alFinal()
        && m_sesion->listaUsuarios().at(m_sesion->indiceMostrado()).imagen() == ruta)
        mostrar();
}
