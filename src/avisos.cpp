// SPDX-License-Identifier: GPL-3.0-or-later
// The boxes a window tells: over it, whole on the screen, those of the start once it shows.
#include "avisos.h"

#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {
// Keeps a box centred over its window, or on the screen while there is none to show over,
// and whole on that screen. A message box takes its final size only in its own show event,
// after Qt has placed it; and a window just shown learns where the window manager put it
// only afterwards, while a box of the start may already be open.
class CentradoSobreLaVentana : public QObject
{
public:
    CentradoSobreLaVentana(QWidget *caja, QWidget *ventana)
        : QObject(caja)
        , caja(caja)
        , ventana(ventana)
    {
        caja->installEventFilter(this);
        if (ventana)
            ventana->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        const bool deLaCaja = objeto == caja
            && (evento->type() == QEvent::Show || evento->type() == QEvent::Resize);
        const bool deLaVentana = objeto == ventana
            && (evento->type() == QEvent::Move || evento->type() == QEvent::Resize);
        if ((deLaCaja || deLaVentana) && caja->isVisible())
            centrar();
        return false;
    }

private:
    void centrar()
    {
        const QScreen *pantalla
            = ventana && ventana->isVisible() ? ventana->screen() : caja->screen();
        if (!pantalla)
            return;
        const QRect zona = pantalla->availableGeometry();
        const QRect sobre = ventana && ventana->isVisible() ? ventana->frameGeometry() : zona;
        QRect marco = caja->frameGeometry();
        marco.moveCenter(sobre.center());
        marco.moveLeft(qBound(zona.left(), marco.left(), zona.right() + 1 - marco.width()));
        marco.moveTop(qBound(zona.top(), marco.top(), zona.bottom() + 1 - marco.height()));
        caja->move(caja->pos() + marco.topLeft() - caja->frameGeometry().topLeft());
    }

    QWidget *caja;
    QPointer<QWidget> ventana;
};

}

AvisosDeLaVentana::AvisosDeLaVentana(QWidget *ventana)
    : QObject(ventana)
    , m_ventana(ventana)
{
    ventana->installEventFilter(this);
}

void AvisosDeLaVentana::avisar(const QString &titulo, const QString &texto, bool advertencia)
{
    if (!m_ventana->isVisible()) {
        m_pendientes.append(Aviso { titulo, texto, advertencia });
        return;
    }
    QMessageBox caja(advertencia ? QMessageBox::Warning : QMessageBox::Information, titulo, texto,
        QMessageBox::Ok, m_ventana);
    caja.setTextFormat(Qt::PlainText);
    new CentradoSobreLaVentana(&caja, m_ventana);
    caja.exec();
}

// Once the window is on screen, the boxes of the start come, over it.
bool AvisosDeLaVentana::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_ventana && evento->type() == QEvent::Show && !m_pendientes.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            const QList<Aviso> avisos = std::exchange(m_pendientes, {});
            for (const Aviso &aviso : avisos)
                avisar(aviso.titulo, aviso.texto, aviso.advertencia);
        });
    }
    return false;
}

void avisarSinVentana(QWidget *padre, const QString &titulo, const QString &texto)
{
    QMessageBox caja(QMessageBox::Warning, titulo, texto, QMessageBox::Ok, padre);
    caja.setTextFormat(Qt::PlainText);
    new CentradoSobreLaVentana(&caja, nullptr);
    caja.exec();
}
