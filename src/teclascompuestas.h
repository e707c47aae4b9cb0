// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TECLASCOMPUESTAS_H
#define TECLASCOMPUESTAS_H

#include <QAbstractNativeEventFilter>
#include <QList>

// Which key a key release is of, for the letters composed with a dead key under Wine.
// Wine hands such a letter (á, Ü) to the program as the press of no key (VK_NONAME, scan
// code 0) and its release as the release of the letter's own key ('A'), so the press is
// never released; Qt, which pairs presses and releases by key, then takes each later
// composed letter for a repeat of the first and types the first one again. Windows
// itself presses and releases the letter's key, and no release is rewritten.
class TeclasCompuestas
{
public:
    // The virtual key of a press of no key (VK_NONAME).
    static constexpr unsigned teclaSinNombre = 0xFC;

    void pulsada(unsigned tecla);
    // The key released: `tecla`, unless that key is not down while a press of no key
    // is: then that press, which the release ends.
    unsigned soltada(unsigned tecla);

private:
    QList<unsigned> m_pulsadas;
};

#ifdef Q_OS_WIN
// Gives the release of a composed letter the key its press had, before Qt reads it.
// Installed on the application (main.cpp).
class FiltroTeclasCompuestas : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &tipo, void *mensaje, qintptr *resultado) override;

private:
    TeclasCompuestas m_teclas;
};
#endif

#endif // TECLASCOMPUESTAS_H
