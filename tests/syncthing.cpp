// SPDX-License-Identifier: GPL-3.0-or-later
#include "syncthing.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

namespace {

// Drives a pair of real Syncthing processes that share one folder over the loopback. For each side
// it has Syncthing generate a home, takes the device ID from the output, picks two ports and a
// key, edits the generated config.xml and runs `serve` on it. Both sides have to be generated
// before either is configured, since each configuration names the other's ID and sync port. The
// state of each side lives in its Lado, which stays valid across a stop and a restart. After the
// start, readiness and connections are learned by polling the REST API, and the process output is
// gathered for failure messages.
const QString idCarpeta = QStringLiteral("kerimba");

// Looked up on the PATH at each call; an empty string means it was not found, which
// motivoParaNoCorrer tests before anything is started.
QString programa()
{
    return QStandardPaths::findExecutable(QStringLiteral("syncthing"));
}

// A port nobody listens on now, on the loopback.
quint16 puertoLibre()
{
    QTcpServer servidor;
    // Port 0 makes the system choose a free one. The server closes when this function returns,
    // which leaves the port to Syncthing; the result 0 stands for failure, and generar checks for
    // it.
    if (!servidor.listen(QHostAddress::LocalHost, 0))
        return 0;
    return servidor.serverPort();
}

// 32 letters from a to z, as bounded(26) gives 0 to 25. With plain letters the key reads the same
// in the XML and in the Latin-1 request header.
QString claveAlAzar()
{
    QString clave;
    for (int i = 0; i < 32; ++i)
        clave += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    return clave;
}

// `xml` with the text of the first element `nombre` replaced by `valor`.
bool ponerValor(QString &xml, const QString &nombre, const QString &valor)
{
    // Matches an element without attributes or children: with `natEnabled` and `false`,
    // <natEnabled>true</natEnabled> becomes <natEnabled>false</natEnabled>. An element written in
    // any other form is not found and the text stays as it was.
    const QRegularExpression elemento(
        QStringLiteral("<%1>[^<]*</%1>").arg(QRegularExpression::escape(nombre)));
    const QRegularExpressionMatch hallado = elemento.match(xml);
    if (!hallado.hasMatch())
        return false;
    xml.replace(hallado.capturedStart(), hallado.capturedLength(),
        QStringLiteral("<%1>%2</%1>").arg(nombre, valor.toHtmlEscaped()));
    return true;
}

// Used for both `generate` and `serve`, so the two run with the same home and the same switches.
QProcessEnvironment entornoDe(const QString &home)
{
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    // Its own HOME too, so nothing of it lands beside the test's files.
    entorno.insert(QStringLiteral("HOME"), home);
    entorno.insert(QStringLiteral("STNODEFAULTFOLDER"), QStringLiteral("1"));
    entorno.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
    entorno.insert(QStringLiteral("STNORESTART"), QStringLiteral("1"));
    entorno.insert(QStringLiteral("STGUIADDRESS"), QString());
    entorno.remove(QStringLiteral("http_proxy"));
    entorno.remove(QStringLiteral("https_proxy"));
    entorno.remove(QStringLiteral("all_proxy"));
    return entorno;
}

} // namespace

QString ParDeSyncthing::motivoParaNoCorrer()
{
    if (programa().isEmpty())
        return QStringLiteral("syncthing is not installed (scripts/deps installs it)");
    QProcess version;
    version.start(programa(), { QStringLiteral("--version") });
    // waitForFinished is also false when the program could not be started, so a file that is found
    // but cannot run here ends in this branch too.
    if (!version.waitForFinished(10000) || version.exitCode() != 0)
        return QStringLiteral("syncthing does not start here: ")
            + QString::fromLocal8Bit(version.readAllStandardError());
    QTcpServer servidor;
    if (!servidor.listen(QHostAddress::LocalHost, 0))
        return QStringLiteral("no loopback interface to listen on");
    return {};
}

// Only works out the paths: side 0 gets syncthing-a and compartida-a, side 1 syncthing-b and
// compartida-b. Nothing is created or run until iniciar.
ParDeSyncthing::ParDeSyncthing(const QString &raiz)
    : m_raiz(raiz)
{
    for (int i = 0; i < 2; ++i) {
        const QString nombre = i == 0 ? QStringLiteral("a") : QStringLiteral("b");
        m_lados[i].home = QDir(raiz).filePath(QStringLiteral("syncthing-") + nombre);
        m_lados[i].carpeta = QDir(raiz).filePath(QStringLiteral("compartida-") + nombre);
    }
}

// detener returns at once for a side that is not running, so this also serves a pair that never
// started or failed halfway.
ParDeSyncthing::~ParDeSyncthing()
{
    for (int i = 0; i < 2; ++i)
        detener(i);
}

QString ParDeSyncthing::carpeta(int lado) const
{
    return m_lados.at(lado).carpeta;
}

// Grows over restarts, as nothing clears `salida`. Output of a running process is added when its
// readyRead is handled, so the latest lines may not be in yet.
QString ParDeSyncthing::registro(int lado) const
{
    return QString::fromLocal8Bit(m_lados.at(lado).salida);
}

// Fills in the ID, key and ports of `lado`, which configurar then writes for this side and, in
// part, for the other. The two output channels are merged, so the device ID is found whichever one
// it is printed on.
bool ParDeSyncthing::generar(Lado &lado, QString *error)
{
    QProcess generador;
    generador.setProcessEnvironment(entornoDe(lado.home));
    generador.setProcessChannelMode(QProcess::MergedChannels);
    generador.start(programa(),
        { QStringLiteral("generate"), QStringLiteral("--home=") + lado.home,
            QStringLiteral("--no-default-folder"), QStringLiteral("--skip-port-probing") });
    if (!generador.waitForFinished(60000) || generador.exitCode() != 0) {
        *error = QStringLiteral("syncthing generate failed: ")
            + QString::fromLocal8Bit(generador.readAll());
        return false;
    }
    const QString salida = QString::fromLocal8Bit(generador.readAll());
    const QRegularExpressionMatch id
        = QRegularExpression(QStringLiteral("Device ID: ([A-Z0-9-]+)")).match(salida);
    if (!id.hasMatch()) {
        *error = QStringLiteral("no device ID from syncthing generate: ") + salida;
        return false;
    }
    lado.id = id.captured(1);
    lado.clave = claveAlAzar();
    lado.puertoSync = puertoLibre();
    lado.puertoRest = puertoLibre();
    return lado.puertoSync != 0 && lado.puertoRest != 0;
}

// The generated config.xml, edited: the own device and the other with their loopback
// addresses, the shared folder (the generated folder defaults, both devices), the REST
// address and key, and every option that would reach past the loopback off.
bool ParDeSyncthing::configurar(int indice, QString *error)
{
    Lado &lado = m_lados[indice];
    const Lado &otro = m_lados[1 - indice];
    const QString ruta = QDir(lado.home).filePath(QStringLiteral("config.xml"));
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + ruta;
        return false;
    }
    QString xml = QString::fromUtf8(archivo.readAll());
    // The same QFile is opened again for writing at the end, which fails while it is still open.
    archivo.close();

    // The lazy .*? ends at the first closing tag, and the dot has to match line breaks because the
    // element spans several lines.
    const QRegularExpression dispositivo(
        QStringLiteral(R"(<device id="%1"[^>]*>.*?</device>)").arg(lado.id),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch propio = dispositivo.match(xml);
    const QRegularExpressionMatch porDefecto
        = QRegularExpression(QStringLiteral(R"(<defaults>\s*<folder [^>]*>(.*?)</folder>)"),
            QRegularExpression::DotMatchesEverythingOption)
              .match(xml);
    if (!propio.hasMatch() || !porDefecto.hasMatch()) {
        *error = QStringLiteral("unexpected config.xml: ") + ruta;
        return false;
    }
    auto dispositivoCon = [&](const Lado &de, const QString &nombre) {
        QString elemento = propio.captured(0);
        elemento.replace(lado.id, de.id);
        elemento.replace(QRegularExpression(QStringLiteral(R"(name="[^"]*")")),
            QStringLiteral("name=\"%1\"").arg(nombre));
        ponerValor(elemento, QStringLiteral("address"),
            QStringLiteral("tcp://127.0.0.1:%1").arg(de.puertoSync));
        return elemento;
    };
    // The device entries of the folder defaults are dropped, since the folder below lists both
    // devices itself; the remaining default settings are kept.
    QString interior = porDefecto.captured(1);
    interior.replace(
        QRegularExpression(QStringLiteral(R"(\s*<device id="[^"]*"[^>]*>.*?</device>)"),
            QRegularExpression::DotMatchesEverythingOption),
        QString());
    // The arguments go in through one arg call, which substitutes them in a single pass, so a %
    // sequence inside the path or the defaults is not taken for a placeholder.
    const QString carpeta = QStringLiteral(
        R"(<folder id="%1" label="%1" path="%2" type="sendreceive" rescanIntervalS="3600" )"
        R"(fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">)"
        R"(<device id="%3" introducedBy=""></device><device id="%4" introducedBy=""></device>%5</folder>)")
                                .arg(idCarpeta, lado.carpeta.toHtmlEscaped(), lado.id, otro.id,
                                    interior);
    const QString dispositivos
        = dispositivoCon(lado, indice == 0 ? QStringLiteral("a") : QStringLiteral("b"))
        + dispositivoCon(otro, indice == 0 ? QStringLiteral("b") : QStringLiteral("a"));
    // The offsets come from the match made above, so `xml` must not be changed between that match
    // and this replacement.
    xml.replace(propio.capturedStart(), propio.capturedLength(), carpeta + dispositivos);

    const QList<std::pair<QString, QString>> valores {
        { QStringLiteral("apikey"), lado.clave },
        { QStringLiteral("listenAddress"),
            QStringLiteral("tcp://127.0.0.1:%1").arg(lado.puertoSync) },
        { QStringLiteral("globalAnnounceEnabled"), QStringLiteral("false") },
        { QStringLiteral("localAnnounceEnabled"), QStringLiteral("false") },
        { QStringLiteral("relaysEnabled"), QStringLiteral("false") },
        { QStringLiteral("natEnabled"), QStringLiteral("false") },
        { QStringLiteral("urAccepted"), QStringLiteral("-1") },
        { QStringLiteral("crashReportingEnabled"), QStringLiteral("false") },
        { QStringLiteral("autoUpgradeIntervalH"), QStringLiteral("0") },
        { QStringLiteral("startBrowser"), QStringLiteral("false") },
        { QStringLiteral("announceLANAddresses"), QStringLiteral("false") },
        { QStringLiteral("reconnectionIntervalS"), QStringLiteral("1") },
        { QStringLiteral("restartOnWakeup"), QStringLiteral("false") },
    };
    // A missing element stops the setup with its name, rather than letting an instance run with
    // that option at its default.
    for (const auto &[nombre, valor] : valores)
        if (!ponerValor(xml, nombre, valor)) {
            *error = QStringLiteral("no <%1> in %2").arg(nombre, ruta);
            return false;
        }
    // The GUI's <address> is the first after <gui>.
    const qsizetype gui = xml.indexOf(QStringLiteral("<gui "));
    // ponerValor changes the first match in the text it is given, and device elements hold an
    // <address> too, so the part before the GUI is cut off first and joined again afterwards.
    QString resto = xml.mid(gui);
    ponerValor(
        resto, QStringLiteral("address"), QStringLiteral("127.0.0.1:%1").arg(lado.puertoRest));
    xml = xml.left(gui) + resto;

    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || archivo.write(xml.toUtf8()) != xml.toUtf8().size()) {
        *error = QStringLiteral("cannot write ") + ruta;
        return false;
    }
    return true;
}

bool ParDeSyncthing::iniciar(QString *error)
{
    for (Lado &lado : m_lados) {
        // The marker Syncthing looks for to know the folder is there.
        if (!QDir().mkpath(QDir(lado.carpeta).filePath(QStringLiteral(".stfolder")))
            || !generar(lado, error))
            return false;
    }
    // Side 0 already runs while side 1 is being configured; until side 1 is up, its connection
    // attempts fail and are repeated, at the interval of 1 s set in configurar.
    for (int i = 0; i < 2; ++i)
        if (!configurar(i, error) || !arrancar(i, error))
            return false;
    if (!esperarConectados(60000)) {
        *error = QStringLiteral("the two instances did not connect:\nA: %1\nB: %2")
                     .arg(registro(0), registro(1));
        return false;
    }
    return true;
}

// Also the way back after detener: home, ports, key and configuration are reused as they are, so
// the other side finds this one at the same address.
bool ParDeSyncthing::arrancar(int indice, QString *error)
{
    Lado &lado = m_lados[indice];
    // Going on would replace, and so destroy, the QProcess of a running instance.
    if (corriendo(indice))
        return true;
    lado.proceso = std::make_unique<QProcess>();
    lado.proceso->setProcessEnvironment(entornoDe(lado.home));
    lado.proceso->setProcessChannelMode(QProcess::MergedChannels);
    QProcess *proceso = lado.proceso.get();
    // The reference to `lado` holds because the sides sit in an array inside an object that cannot
    // be copied. The handler runs while events are processed, as in the loop of pedir.
    QObject::connect(proceso, &QProcess::readyRead, proceso,
        [&lado, proceso] { lado.salida += proceso->readAll(); });
    lado.proceso->start(programa(),
        { QStringLiteral("serve"), QStringLiteral("--home=") + lado.home,
            QStringLiteral("--no-browser"), QStringLiteral("--no-restart"),
            QStringLiteral("--no-upgrade"), QStringLiteral("--logflags=0") });
    if (!lado.proceso->waitForStarted(10000)) {
        if (error)
            *error
                = QStringLiteral("syncthing serve did not start: ") + lado.proceso->errorString();
        return false;
    }
    // Up when its REST API answers.
    const QDeadlineTimer plazo(30000);
    while (!plazo.hasExpired()) {
        if (pedir(indice, QStringLiteral("/rest/system/ping")))
            return true;
        // A process that has ended will not answer, so the rest of the 30 s is not waited out; its
        // output goes into the error.
        if (lado.proceso->state() != QProcess::Running)
            break;
        QThread::msleep(100);
    }
    if (error)
        *error = QStringLiteral("syncthing serve did not answer: ") + registro(indice);
    return false;
}

// The process is null before the first start and after detener. One that is still starting counts
// as running.
bool ParDeSyncthing::corriendo(int lado) const
{
    const auto &proceso = m_lados.at(lado).proceso;
    return proceso && proceso->state() != QProcess::NotRunning;
}

bool ParDeSyncthing::detener(int indice)
{
    Lado &lado = m_lados[indice];
    if (!corriendo(indice))
        return true;
    // SIGTERM: Syncthing closes its database and connections and ends.
    lado.proceso->terminate();
    // Up to 15 s for an orderly end, then it is killed and given up to 5 s more.
    if (!lado.proceso->waitForFinished(15000)) {
        lado.proceso->kill();
        lado.proceso->waitForFinished(5000);
    }
    // Takes what readyRead has not delivered yet; it has to come before the reset, which destroys
    // the process and its buffer.
    lado.salida += lado.proceso->readAll();
    lado.proceso.reset();
    return true;
}

// A blocking GET: a local event loop runs until the reply finishes, so other events of this
// thread, process output among them, are handled meanwhile. A network error, an HTTP error status
// and a body that is not JSON all give nullopt.
std::optional<QJsonDocument> ParDeSyncthing::pedir(int indice, const QString &ruta)
{
    const Lado &lado = m_lados.at(indice);
    QNetworkAccessManager red;
    red.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest pedido(
        QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(lado.puertoRest).arg(ruta)));
    pedido.setRawHeader("X-API-Key", lado.clave.toLatin1());
    // Without a limit, an instance that accepts the connection but stays silent would keep the
    // loop below from ending.
    pedido.setTransferTimeout(5000);
    QNetworkReply *respuesta = red.get(pedido);
    QEventLoop bucle;
    QObject::connect(respuesta, &QNetworkReply::finished, &bucle, &QEventLoop::quit);
    bucle.exec();
    // Deletion waits for a later event loop, so the reply can still be read below.
    respuesta->deleteLater();
    if (respuesta->error() != QNetworkReply::NoError)
        return std::nullopt;
    const QJsonDocument documento = QJsonDocument::fromJson(respuesta->readAll());
    if (documento.isNull())
        return std::nullopt;
    return documento;
}

// Asks each side about the other's device ID, as one may report the connection before the other
// does. The deadline is checked between rounds, so a slow round can run past it, and 0 ms returns
// false without asking.
bool ParDeSyncthing::esperarConectados(int milisegundos)
{
    const QDeadlineTimer plazo(milisegundos);
    while (!plazo.hasExpired()) {
        bool ambos = true;
        for (int i = 0; i < 2 && ambos; ++i) {
            const std::optional<QJsonDocument> conexiones
                = pedir(i, QStringLiteral("/rest/system/connections"));
            // A missing key yields an empty object and in the end false, so an unanswered request
            // or an unlisted device counts as not connected.
            ambos = conexiones
                && conexiones->object()
                       .value(u"connections")
                       .toObject()
                       .value(m_lados.at(1 - i).id)
                       .toObject()
                       .value(u"connected")
                       .toBool();
        }
        if (ambos)
            return true;
        QThread::msleep(200);
    }
    return false;
}

// The list is empty both when the request fails and when no device is connected; listed devices
// without a connection are skipped.
QStringList ParDeSyncthing::direccionesDeConexion(int indice)
{
    QStringList direcciones;
    const std::optional<QJsonDocument> conexiones
        = pedir(indice, QStringLiteral("/rest/system/connections"));
    if (!conexiones)
        return direcciones;
    const QJsonObject todas = conexiones->object().value(u"connections").toObject();
    for (auto it = todas.begin(); it != todas.end(); ++it) {
        const QJsonObject conexion = it.value().toObject();
        if (conexion.value(u"connected").toBool())
            direcciones << conexion.value(u"address").toString();
    }
    return direcciones;
}
