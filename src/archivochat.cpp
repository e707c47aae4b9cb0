// SPDX-License-Identifier: GPL-3.0-or-later
// The conversation file on disk: refusing what is not a file of its own, the locked
// append, reading it whole.
#include "archivochat.h"

#include "causa.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Read by the chat's writer thread too.
std::atomic<int> esperaDelCerrojoMs = 3000;

void decir(QString *causa, const QString &texto)
{
    if (causa)
        *causa = texto;
}
} // namespace

void fijarEsperaDelCerrojo(int milisegundos)
{
    esperaDelCerrojoMs = milisegundos;
}

bool agregarLinea(ArchivoAbierto &archivo, const QByteArray &linea)
{
    const qint64 antes = archivo.tamano();
    if (antes < 0)
        return false;
    // A file we may write but not read still takes the message, without the look.
    QByteArray datos;
    if (antes > 0) {
        // A line torn after the CR of a CR LF only lacks its LF; any other torn line gets
        // the line end the new line itself ends with.
        const int ultimo = archivo.byteEn(antes - 1);
        if (ultimo == '\r')
            datos += '\n';
        else if (ultimo >= 0 && ultimo != '\n')
            datos += linea.endsWith("\r\n") ? QByteArrayView("\r\n") : QByteArrayView("\n");
    }
    datos += linea;
    qint64 escritos = 0;
    while (escritos < datos.size()) {
        const qint64 hechos
            = archivo.escribir(datos.constData() + escritos, datos.size() - escritos);
        if (hechos <= 0)
            break;
        escritos += hechos;
    }
    if (escritos == datos.size() && archivo.volcar())
        return true;
    archivo.truncar(antes);
    return false;
}

#ifdef Q_OS_WIN

namespace {

// Windows has no FIFOs or device files to put in the file's place, and QFile does not
// follow shortcuts; a symbolic link or a directory is still refused.
bool esArchivoPropio(const QString &ruta)
{
    const QFileInfo info(ruta);
    return !info.isSymbolicLink() && !info.isJunction() && (!info.exists() || info.isFile());
}

// Windows locks byte ranges, and a locked range cannot be read by others: the lock
// stands on one byte far past the end of any conversation, where it orders the appends
// and keeps nobody from reading. As on Unix, it is given up after a while, and a file
// system without locks is written to without one.
class Cerrojo
{
public:
    Cerrojo(const QFile &archivo, int esperaMs)
        : m_manejador(HANDLE(_get_osfhandle(archivo.handle())))
    {
        const QDeadlineTimer plazo(esperaMs);
        for (;;) {
            OVERLAPPED posicion = {};
            posicion.OffsetHigh = 0x7fffffff;
            if (LockFileEx(m_manejador, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                    0, &posicion)) {
                m_tomado = true;
                return;
            }
            if (GetLastError() != ERROR_LOCK_VIOLATION) {
                m_sinCerrojos = true;
                return;
            }
            if (plazo.hasExpired())
                return;
            QThread::usleep(200);
        }
    }
    ~Cerrojo()
    {
        OVERLAPPED posicion = {};
        posicion.OffsetHigh = 0x7fffffff;
        if (m_tomado)
            UnlockFileEx(m_manejador, 0, 1, 0, &posicion);
    }
    Cerrojo(const Cerrojo &) = delete;
    Cerrojo &operator=(const Cerrojo &) = delete;
    bool puedeEscribir() const { return m_tomado || m_sinCerrojos; }
    bool ocupado() const { return !puedeEscribir(); }

private:
    HANDLE m_manejador;
    bool m_tomado = false;
    bool m_sinCerrojos = false;
};

// Unbuffered, so that a write that failed leaves nothing behind to come back at close.
class ArchivoQFile : public ArchivoAbierto
{
public:
    ArchivoQFile(QFile &archivo, bool legible)
        : m_archivo(archivo)
        , m_legible(legible)
    { }
    qint64 tamano() override { return m_archivo.size(); }
    int byteEn(qint64 posicion) override
    {
        char byte;
        if (!m_legible || !m_archivo.seek(posicion) || !m_archivo.getChar(&byte))
            return -1;
        return uchar(byte);
    }
    qint64 escribir(const char *datos, qint64 cantidad) override
    {
        if (!m_archivo.seek(m_archivo.size()))
            return -1;
        return m_archivo.write(datos, cantidad);
    }
    bool volcar() override { return m_archivo.flush(); }
    bool truncar(qint64 tamano) override { return m_archivo.resize(tamano); }

private:
    QFile &m_archivo;
    bool m_legible;
};

} // namespace

static bool guardar(
    const QString &ruta, const QByteArray &linea, QString *causa, int esperaMs, bool *ocupado)
{
    if (!esArchivoPropio(ruta)) {
        const QFileInfo info(ruta);
        decir(causa,
            info.isSymbolicLink() || info.isJunction() ? Causa::enlace()
                : info.isDir()                         ? Causa::esCarpeta()
                                                       : Causa::noEsArchivo());
        return false;
    }
    QFile archivo(ruta);
    // The file holds CR LF line ends on Windows, as text mode would write them; written
    // as bytes, the look at the last byte sees a CR that text mode would hide.
    QByteArray lineaWindows = linea;
    lineaWindows.replace("\n", "\r\n");
    const QIODevice::OpenMode modo = QIODevice::Append | QIODevice::Unbuffered;
    const bool legible = archivo.open(QIODevice::ReadWrite | modo);
    if (!legible && !archivo.open(QIODevice::WriteOnly | modo)) {
        // Another program that opened the file without sharing it shows here, as a
        // sharing violation.
        const DWORD codigo = GetLastError();
        decir(causa,
            archivo.error() == QFileDevice::PermissionsError
                ? Causa::sinPermiso()
                : Causa::deWindows(codigo, archivo.errorString()));
        return false;
    }
    bool guardado = false;
    {
        const Cerrojo cerrojo(archivo, esperaMs);
        ArchivoQFile abierto(archivo, legible);
        *ocupado = cerrojo.ocupado();
        if (!cerrojo.puedeEscribir())
            decir(causa, Causa::bloqueado());
        else if (!(guardado = agregarLinea(abierto, lineaWindows)))
            decir(causa, archivo.errorString());
    }
    archivo.close();
    if (guardado && archivo.error() != QFileDevice::NoError) {
        decir(causa, archivo.errorString());
        guardado = false;
    }
    return guardado;
}

bool abrirArchivoConversacion(QFile &archivo, const QString &ruta)
{
    archivo.setFileName(ruta);
    return esArchivoPropio(ruta) && archivo.open(QIODevice::ReadOnly);
}

namespace {

bool existeEntrada(const QString &ruta)
{
    const QFileInfo info(ruta);
    return info.exists() || info.isSymLink();
}

} // namespace

#else

namespace {

// O_NOFOLLOW refuses a symbolic link, dangling or not, instead of writing through it;
// O_NONBLOCK keeps a FIFO from holding the open, and fstat then refuses it with devices
// and directories. A file it creates is the user's alone: a conversation is private.
int abrirRegular(const QString &ruta, int banderas)
{
    const int descriptor = ::open(
        QFile::encodeName(ruta).constData(), banderas | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return -1;
    struct stat estado;
    if (::fstat(descriptor, &estado) != 0 || !S_ISREG(estado.st_mode)) {
        ::close(descriptor);
        errno = S_ISDIR(estado.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    return descriptor;
}

// What an open of abrirRegular that failed says to the user.
QString causaDeApertura(int numero)
{
    return numero == EINVAL ? Causa::noEsArchivo() : Causa::delSistema(numero);
}

class Descriptor
{
public:
    explicit Descriptor(int descriptor)
        : m_descriptor(descriptor)
    { }
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int valor() const { return m_descriptor; }

private:
    int m_descriptor;
};

class ArchivoDescriptor : public ArchivoAbierto
{
public:
    ArchivoDescriptor(int descriptor, bool legible)
        : m_descriptor(descriptor)
        , m_legible(legible)
    { }
    qint64 tamano() override
    {
        struct stat estado;
        return ::fstat(m_descriptor, &estado) == 0 ? qint64(estado.st_size) : -1;
    }
    // Read through Qt on the same descriptor, unbuffered: a QFile seeks and reads one byte
    // without moving the append position, which O_APPEND takes from the end anyway.
    int byteEn(qint64 posicion) override
    {
        if (!m_legible)
            return -1;
        if (!m_lector.isOpen()
            && !m_lector.open(m_descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered,
                QFileDevice::DontCloseHandle))
            return -1;
        char byte;
        if (!m_lector.seek(posicion) || !m_lector.getChar(&byte))
            return -1;
        return static_cast<unsigned char>(byte);
    }
    qint64 escribir(const char *datos, qint64 cantidad) override
    {
        ssize_t hechos;
        do
            hechos = ::write(m_descriptor, datos, size_t(cantidad));
        while (hechos < 0 && errno == EINTR);
        if (hechos < 0)
            m_error = errno;
        return qint64(hechos);
    }
    // The errno of the write that failed, 0 when none did.
    int error() const { return m_error; }
    // write() has handed the bytes to the system already: nothing of ours is buffered.
    bool volcar() override { return true; }
    bool truncar(qint64 tamano) override { return ::ftruncate(m_descriptor, off_t(tamano)) == 0; }

private:
    int m_descriptor;
    bool m_legible;
    QFile m_lector;
    int m_error = 0;
};

bool existeEntrada(const QString &ruta)
{
    struct stat estado;
    return ::lstat(QFile::encodeName(ruta).constData(), &estado) == 0;
}

} // namespace

static bool guardar(
    const QString &ruta, const QByteArray &linea, QString *causa, int esperaMs, bool *ocupado)
{
    const int banderas = O_APPEND | O_CREAT;
    bool legible = true;
    int descriptor = abrirRegular(ruta, O_RDWR | banderas);
    if (descriptor < 0 && errno == EACCES) {
        legible = false;
        descriptor = abrirRegular(ruta, O_WRONLY | banderas);
    }
    if (descriptor < 0) {
        decir(causa, causaDeApertura(errno));
        return false;
    }
    const Descriptor abierto(descriptor);
    // The look at the last byte and the append form one step for every program that
    // appends: two of them at once leave neither a blank line nor a torn one.
    if (!tomarCerrojo(descriptor, esperaMs)) {
        *ocupado = errno == EWOULDBLOCK;
        decir(causa, *ocupado ? Causa::bloqueado() : Causa::delSistema(errno));
        return false;
    }
    ArchivoDescriptor archivo(descriptor, legible);
    if (agregarLinea(archivo, linea))
        return true;
    decir(causa, Causa::delSistema(archivo.error() ? archivo.error() : EIO));
    return false;
}

bool abrirArchivoConversacion(QFile &archivo, const QString &ruta)
{
    const int descriptor = abrirRegular(ruta, O_RDONLY);
    if (descriptor < 0)
        return false;
    if (!archivo.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

// A program that holds the lock for ever (hung, or not ours) makes the write fail after a
// while, never a frozen window. A file system without locks is written to without one.
bool tomarCerrojo(int descriptor, int milisegundos)
{
    const QDeadlineTimer plazo(milisegundos);
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP;
        if (plazo.hasExpired())
            return false;
        QThread::usleep(200);
    }
    return true;
}

#endif

bool guardarEnArchivoConversacion(const QString &ruta, const QByteArray &linea, QString *causa)
{
    bool ocupado = false;
    return guardar(ruta, linea, causa, esperaDelCerrojoMs, &ocupado);
}

ResultadoDelIntento intentarGuardarEnArchivoConversacion(
    const QString &ruta, const QByteArray &linea, QString *causa)
{
    bool ocupado = false;
    if (guardar(ruta, linea, causa, 0, &ocupado))
        return ResultadoDelIntento::guardado;
    return ocupado ? ResultadoDelIntento::ocupado : ResultadoDelIntento::fallido;
}

std::optional<QByteArray> leerArchivoConversacion(const QString &ruta)
{
    QFile archivo;
    if (!abrirArchivoConversacion(archivo, ruta))
        return std::nullopt;
    return archivo.readAll();
}

QString ubicarArchivoConversacion(const QString &nombre)
{
    const QString descompuesto = nombre.normalized(QString::NormalizationForm_D);
    if (descompuesto != nombre && !existeEntrada(nombre) && existeEntrada(descompuesto))
        return descompuesto;
    return nombre;
}
