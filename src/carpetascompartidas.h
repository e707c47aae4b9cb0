// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CARPETASCOMPARTIDAS_H
#define CARPETASCOMPARTIDAS_H

#include "archivocompartido.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Which folder each pair shares, and how far the other's file had been read when the chat
// was last open, kept between runs in "compartidas.json" beside the decisions. UTF-8 JSON:
//
//     {
//         "formato": 1,
//         "pares": [
//             {
//                 "propia": "lucía_fernández", "otra": "ana_ruiz",
//                 "carpeta": "/home/lucia/Sync/Kerimba-Ana",
//                 "leido": { "posicion": 4096, "huella": "<base64>" }
//             }
//         ]
//     }
//
// "propia" and "otra" are the pair's conversation keys, the own user's first. A pair
// without "carpeta" shares nothing; "leido" is left out until the chat has been open.

struct ParCompartido
{
    QString clavePropia;
    QString claveOtra;
    QString carpeta;
    MarcaDeLectura leido;

    bool operator==(const ParCompartido &otro) const
    {
        return clavePropia == otro.clavePropia && claveOtra == otro.claveOtra
            && carpeta == otro.carpeta && leido == otro.leido;
    }
};

// The pairs of the file. Read tolerant: an entry or member of the wrong type is left out,
// and bytes that are not such a file give no pair.
QList<ParCompartido> leerCompartidas(const QByteArray &contenido);
QByteArray escribirCompartidas(const QList<ParCompartido> &pares);

// The file of the pairs, read when made and written whole, through a temporary file, on
// every change.
class CarpetasCompartidas
{
public:
    // The file in the application's data folder.
    CarpetasCompartidas();
    explicit CarpetasCompartidas(const QString &ruta);

    static QString rutaPorDefecto();
    QString ruta() const { return m_ruta; }

    // The folder the pair shares; empty when it shares none.
    QString carpeta(const QString &clavePropia, const QString &claveOtra) const;
    // False when the file could not be written; the change holds for this run anyway.
    bool compartir(const QString &clavePropia, const QString &claveOtra, const QString &carpeta);
    bool dejarDeCompartir(const QString &clavePropia, const QString &claveOtra);

    MarcaDeLectura leido(const QString &clavePropia, const QString &claveOtra) const;
    bool marcarLeido(
        const QString &clavePropia, const QString &claveOtra, const MarcaDeLectura &marca);

private:
    ParCompartido *buscar(const QString &clavePropia, const QString &claveOtra);
    const ParCompartido *buscar(const QString &clavePropia, const QString &claveOtra) const;
    ParCompartido &par(const QString &clavePropia, const QString &claveOtra);
    bool guardar();

    QString m_ruta;
    QList<ParCompartido> m_pares;
};

#endif
