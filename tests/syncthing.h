// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SYNCTHING_H
#define SYNCTHING_H

#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

// Two Syncthing instances on this machine that keep one folder alike, as two students'
// computers would: each with a home, ports and folder of its own under `raiz`, listening
// on 127.0.0.1 only (the sync port and the REST API on free ports), knowing the other by
// its explicit address; global and local discovery, relays, NAT traversal, usage and crash
// reporting and upgrades off, so nothing leaves the loopback. The folder is watched, with
// changes sent after 1 s. Both are stopped when this goes.
class ParDeSyncthing
{
public:
    // Why Syncthing cannot run here; empty when it can.
    static QString motivoParaNoCorrer();

    explicit ParDeSyncthing(const QString &raiz);
    ~ParDeSyncthing();
    ParDeSyncthing(const ParDeSyncthing &) = delete;
    ParDeSyncthing &operator=(const ParDeSyncthing &) = delete;

    // Generates and configures both homes, starts both and waits until they are connected.
    // False with the cause in `error`.
    bool iniciar(QString *error);

    // The shared folder of side 0 (A) or 1 (B).
    QString carpeta(int lado) const;
    // Stops one side (as a student shutting the computer down) and starts it again.
    bool detener(int lado);
    bool arrancar(int lado, QString *error = nullptr);
    bool corriendo(int lado) const;
    // Waits until both sides see each other connected.
    bool esperarConectados(int milisegundos);
    // The addresses each side's connection to the other uses, as its REST API tells them.
    QStringList direccionesDeConexion(int lado);
    // What Syncthing wrote on its log, for a failure's message.
    QString registro(int lado) const;

private:
    struct Lado
    {
        QString home;
        QString carpeta;
        QString id;
        QString clave;
        quint16 puertoSync = 0;
        quint16 puertoRest = 0;
        std::unique_ptr<QProcess> proceso;
        QByteArray salida;
    };
    bool generar(Lado &lado, QString *error);
    bool configurar(int lado, QString *error);
    std::optional<QJsonDocument> pedir(int lado, const QString &ruta);

    QString m_raiz;
    std::array<Lado, 2> m_lados;
};

#endif
