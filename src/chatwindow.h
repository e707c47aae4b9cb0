#ifndef CHATWINDOW_H
#define CHATWINDOW_H

#include <QDateTime>
#include <QDialog>
#include <QString>

class Usuario;

QT_BEGIN_NAMESPACE
namespace Ui {
class ChatWindow;
}
QT_END_NAMESPACE

// The chat with one matched student: replays the pair's conversation file and
// appends every message sent to it.
class ChatWindow : public QDialog
{
    Q_OBJECT

public:
    // The records belong to the main window's list of profiles, which outlives
    // every chat window; they are read, never copied or changed.
    ChatWindow(const Usuario *usuarioPropio, const Usuario *usuarioChat, QWidget *parent = nullptr);
    ~ChatWindow() override;

    QString archivo() const { return archivoChat; }

    // Appends one line to the transcript; `hora` is the time it shows, now by default.
    void agregarMensaje(const QString &texto, bool esPropio, const QDateTime &hora = QDateTime());

private slots:
    void on_btnEnviar_clicked();
    void guardarMensaje(const QString &mensaje, bool esPropio);

private:
    QString nombreArchivoChat() const;
    void cargarHistorial();

    Ui::ChatWindow *ui;
    const Usuario *usuarioPropio;
    const Usuario *usuarioChat;
    QString archivoChat;
    bool seguirFinal = true; // the transcript is scrolled to its end
};

#endif
