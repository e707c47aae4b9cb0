// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAMPODEMENSAJE_H
#define CAMPODEMENSAJE_H

#include <QTextEdit>

// The chat's message field: what is pasted or dropped into it goes in as its plain text
// only. QTextEdit with acceptRichText off still lays out some pasted markup, and an image
// in it is loaded from wherever it points (a device that never ends, a FIFO, a private
// picture).
class CampoDeMensaje : public QTextEdit
{
    Q_OBJECT

public:
    explicit CampoDeMensaje(QWidget *parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData *origen) const override;
    void insertFromMimeData(const QMimeData *origen) override;
};

#endif
