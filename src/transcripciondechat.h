// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TRANSCRIPCIONDECHAT_H
#define TRANSCRIPCIONDECHAT_H

#include <QTextEdit>

// The chat's transcript: what is copied or dragged from it is the text as it was sent,
// without the invisible break points the transcript puts into long words.
class TranscripcionDeChat : public QTextEdit
{
    Q_OBJECT

public:
    using QTextEdit::QTextEdit;

protected:
    QMimeData *createMimeDataFromSelection() const override;
};

#endif
