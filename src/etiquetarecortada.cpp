// SPDX-License-Identifier: GPL-3.0-or-later
#include "etiquetarecortada.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

QString textoQueCabe(const QString &texto, const QFontMetrics &metricas, int ancho, bool ajusta)
{
    if (!ajusta)
        return metricas.elidedText(texto, Qt::ElideRight, ancho);
    QString cabe;
    cabe.reserve(texto.size());
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        qsizetype fin = inicio;
        while (fin < texto.size() && !texto.at(fin).isSpace())
            ++fin;
        const QString palabra = texto.mid(inicio, fin - inicio);
        cabe += metricas.horizontalAdvance(palabra) > ancho
            ? metricas.elidedText(palabra, Qt::ElideRight, ancho)
            : palabra;
        while (fin < texto.size() && texto.at(fin).isSpace())
            cabe += texto.at(fin++);
        inicio = fin;
    }
    return cabe;
}

EtiquetaRecortada::EtiquetaRecortada(QWidget *parent)
    : QLabel(parent)
{
    // Its whole text would widen the window to any length; the layout decides instead.
    QSizePolicy politica = sizePolicy();
    politica.setHorizontalPolicy(QSizePolicy::Ignored);
    setSizePolicy(politica);
}

QString EtiquetaRecortada::textoMostrado() const
{
    const int ancho = contentsRect().width() - 2 * margin();
    return textoQueCabe(text(), fontMetrics(), ancho, wordWrap());
}

// QLabel tells no one of a new text; it is painted, though, and so is a new width.
void EtiquetaRecortada::paintEvent(QPaintEvent *evento)
{
    const QString mostrado = textoMostrado();
    avisarDelRecorte(mostrado != text());
    if (mostrado == text()) {
        QLabel::paintEvent(evento);
        return;
    }
    QFrame::paintEvent(evento);
    QPainter pintor(this);
    const QRect zona = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int alineacion = int(QStyle::visualAlignment(layoutDirection(), alignment()))
        | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    style()->drawItemText(
        &pintor, zona, alineacion, palette(), isEnabled(), mostrado, foregroundRole());
}

void EtiquetaRecortada::resizeEvent(QResizeEvent *evento)
{
    QLabel::resizeEvent(evento);
    avisarDelRecorte(textoMostrado() != text());
}

bool EtiquetaRecortada::event(QEvent *evento)
{
    // A tooltip asked for between a new text and its paint still says the whole text.
    if (evento->type() == QEvent::ToolTip) {
        avisarDelRecorte(textoMostrado() != text());
    }
    return QLabel::event(evento);
}

void EtiquetaRecortada::avisarDelRecorte(bool recortada)
{
    const QString aviso = recortada ? text() : QString();
    if (aviso == m_textoAvisado)
        return;
    m_textoAvisado = aviso;
    setToolTip(aviso);
    setAccessibleDescription(aviso);
}
