// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ETIQUETARECORTADA_H
#define ETIQUETARECORTADA_H

#include <QLabel>

class QFontMetrics;

// `texto` as it fits in `ancho` pixels: a label that wraps keeps its words and cuts with
// "…" only each word wider than a whole line; one that does not wrap cuts the line's end.
QString textoQueCabe(const QString &texto, const QFontMetrics &metricas, int ancho, bool ajusta);

// A label of text from outside (a name, a degree, interests) that never cuts it without a
// sign: what does not fit ends in "…", and then the whole text is its tooltip and its
// accessible description. text() is always the whole text; the label takes no more width
// for it than its layout gives.
class EtiquetaRecortada : public QLabel
{
    Q_OBJECT

public:
    explicit EtiquetaRecortada(QWidget *parent = nullptr);

    // The text as it is painted now.
    QString textoMostrado() const;

protected:
    void paintEvent(QPaintEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    bool event(QEvent *evento) override;

private:
    void avisarDelRecorte(bool recortada);

    QString m_textoAvisado; // the text the tooltip was set for
};

#endif
