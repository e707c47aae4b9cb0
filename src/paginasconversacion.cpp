// SPDX-License-Identifier: GPL-3.0-or-later
// Which messages the chat's transcript shows, read by position, and its day lines.
#include "paginasconversacion.h"

#include "reloj.h"
#include "transcripcion.h"

#include <algorithm>

namespace {
// A given message longer than a message is read reads as it will from the file.
QString textoMostrable(const QString &texto)
{
    // A UTF-16 unit is at most three bytes of UTF-8.
    if (texto.size() <= largoMaximoMensaje / 3)
        return texto;
    const QByteArray utf8 = texto.toUtf8();
    if (utf8.size() <= largoMaximoMensaje)
        return texto;
    qsizetype largo = largoMostradoDeMensajeLargo;
    while (largo > 0 && (uchar(utf8.at(largo)) & 0xC0) == 0x80)
        --largo;
    return avisoDeMensajeLargo(utf8.size()) + u'\n' + QString::fromUtf8(utf8.first(largo));
}

// Where message `numero`'s own row is among `filas`, looked for from the top or the bottom.
template <typename Filas>
qsizetype filaDelMensaje(const Filas &filas, qint64 numero, bool desdeArriba)
{
    const auto esSuya = [numero](const PaginasDeConversacion::Fila &fila) {
        return !fila.esDia() && fila.mensaje == numero;
    };
    if (desdeArriba)
        return std::find_if(filas.begin(), filas.end(), esSuya) - filas.begin();
    const auto it = std::find_if(filas.rbegin(), filas.rend(), esSuya);
    return filas.rend() - it - 1;
}
}

PaginasDeConversacion::PaginasDeConversacion(std::unique_ptr<QIODevice> archivo)
    : m_archivo(std::move(archivo))
{
    if (m_archivo)
        m_lector = std::make_unique<LectorDesdeElFinal>(m_archivo.get());
}

bool PaginasDeConversacion::quedanAnteriores() const
{
    return m_primero > 0 || (m_lector && !m_lector->alPrincipio());
}

const PaginasDeConversacion::Mensaje &PaginasDeConversacion::mensaje(qint64 numero) const
{
    if (numero >= 0)
        return m_dados.at(numero);
    return m_delArchivo.at(std::size_t(numero - m_primeroDelArchivo));
}

PaginasDeConversacion::Mensaje PaginasDeConversacion::mostrado(
    const MensajeGuardado &guardado) const
{
    // A line whose time stamp is broken shows no time, the same at every opening.
    return Mensaje { guardado.esPropio, guardado.hora.isValid() ? guardado.hora.date() : QDate(),
        guardado.hora, guardado.texto };
}

PaginasDeConversacion::Cambio PaginasDeConversacion::paginaAnterior()
{
    if (!quedanAnteriores())
        return {};
    qint64 primero = m_primero;
    qsizetype faltan = mensajesPorPagina;
    if (primero > 0) {
        const qint64 dados = qMin(primero, qint64(faltan));
        primero -= dados;
        faltan -= dados;
    }
    if (faltan > 0 && primero <= 0 && m_lector) {
        const QList<MensajeEnArchivo> leidos = m_lector->anterioresConPosicion(faltan);
        if (m_delArchivo.empty())
            m_primeroDelArchivo = primero;
        for (auto it = leidos.crbegin(); it != leidos.crend(); ++it) {
            m_delArchivo.push_front(mostrado(it->mensaje));
            m_inicios.push_front(it->inicio);
        }
        m_primeroDelArchivo -= leidos.size();
        primero -= leidos.size();
        m_masAntiguo = qMin(m_masAntiguo, primero);
    }
    if (primero == m_primero)
        return {};
    const qint64 fin = m_haySeleccion ? m_fin : qMin(m_fin, primero + mensajesEnLaTranscripcion);
    Cambio cambio = mostrar(primero, fin);
    soltarFuera();
    return cambio;
}

PaginasDeConversacion::Cambio PaginasDeConversacion::paginaSiguiente()
{
    if (!quedanSiguientes())
        return {};
    qint64 fin = m_fin;
    qsizetype faltan = mensajesPorPagina;
    if (fin < 0 && m_lector) {
        const QList<MensajeEnArchivo> leidos
            = m_lector->desde(m_inicioSiguiente, qMin(qint64(faltan), -fin));
        for (const MensajeEnArchivo &leido : leidos) {
            m_delArchivo.push_back(mostrado(leido.mensaje));
            m_inicios.push_back(leido.inicio);
        }
        if (!leidos.isEmpty())
            m_inicioSiguiente = leidos.last().fin + 1;
        fin += leidos.size();
        faltan -= leidos.size();
    }
    if (fin >= 0 && faltan > 0)
        fin += qMin(qint64(faltan), qint64(m_dados.size()) - fin);
    if (fin == m_fin)
        return {};
    const qint64 primero
        = m_haySeleccion ? m_primero : qMax(m_primero, fin - mensajesEnLaTranscripcion);
    Cambio cambio = mostrar(primero, fin);
    soltarFuera();
    return cambio;
}

PaginasDeConversacion::Cambio PaginasDeConversacion::agregar(
    const MensajeGuardado &guardado, Estado estado)
{
    const bool alFinal = !quedanSiguientes();
    Mensaje dado = mostrado(guardado);
    if (!dado.hora.isValid()) {
        dado.hora = Reloj::ahora();
        dado.dia = dado.hora.date();
    }
    dado.texto = textoMostrable(dado.texto);
    dado.estado = estado;
    m_dados.append(std::move(dado));
    if (!alFinal)
        return {};
    return mostrar(m_primero, m_fin + 1);
}

qsizetype PaginasDeConversacion::filaDe(qint64 numero) const
{
    if (numero < m_primero || numero >= m_fin)
        return -1;
    return filaDelMensaje(m_filas, numero, numero - m_primero < m_fin - numero);
}

// The whole file is read back from the transcript's top, once, keeping only its first
// page: no message of it is kept but those shown.
PaginasDeConversacion::Cambio PaginasDeConversacion::paginaPrimera()
{
    if (!quedanAnteriores())
        return {};
    qint64 numero = m_delArchivo.empty() ? 0 : m_primeroDelArchivo;
    QList<MensajeEnArchivo> primeros;
    QList<MensajeEnArchivo> siguientes;
    while (m_lector && !m_lector->alPrincipio()) {
        QList<MensajeEnArchivo> leidos = m_lector->anterioresConPosicion(mensajesPorPagina);
        if (leidos.isEmpty())
            break;
        numero -= leidos.size();
        siguientes = std::move(primeros);
        primeros = std::move(leidos);
    }
    const qint64 primero = qMin(numero, m_primero);
    const qint64 fin = qMin(primero + mensajesPorPagina, qint64(m_dados.size()));
    if (fin >= m_primero) {
        // Close to the transcript: an ordinary page reaches the start.
        if (m_lector)
            m_lector->leerAntesDe(
                m_inicios.empty() ? m_lector->finDelArchivo() + 1 : m_inicios.front());
        return paginaAnterior();
    }
    primeros += siguientes;
    m_delArchivo.clear();
    m_inicios.clear();
    for (qsizetype i = 0; i < primeros.size() && numero + i < qMin(fin, qint64(0)); ++i) {
        m_delArchivo.push_back(mostrado(primeros.at(i).mensaje));
        m_inicios.push_back(primeros.at(i).inicio);
    }
    m_primeroDelArchivo = numero;
    if (!m_inicios.empty())
        m_inicioSiguiente = primeros.at(qsizetype(m_inicios.size()) - 1).fin + 1;
    m_masAntiguo = qMin(m_masAntiguo, numero);
    return mostrar(primero, fin);
}

// The file's last messages are read from its end again when the transcript is far above.
PaginasDeConversacion::Cambio PaginasDeConversacion::paginaUltima()
{
    if (!quedanSiguientes())
        return {};
    const qint64 fin = qint64(m_dados.size());
    const qint64 primero = qMax(fin - mensajesPorPagina, m_masAntiguo);
    if (primero <= m_fin || !m_lector)
        return paginaSiguiente();
    m_delArchivo.clear();
    m_inicios.clear();
    m_primeroDelArchivo = 0;
    if (primero < 0) {
        m_lector->leerAntesDe(m_lector->finDelArchivo() + 1);
        const QList<MensajeEnArchivo> leidos = m_lector->anterioresConPosicion(-primero);
        for (const MensajeEnArchivo &leido : leidos) {
            m_delArchivo.push_back(mostrado(leido.mensaje));
            m_inicios.push_back(leido.inicio);
        }
        m_primeroDelArchivo = -qint64(leidos.size());
    }
    Cambio cambio = mostrar(qMax(primero, m_primeroDelArchivo), fin);
    if (m_lector && !m_inicios.empty())
        m_lector->leerAntesDe(m_inicios.front());
    return cambio;
}

// A line with the day heads each day's first message, the first one dated included, once
// the messages shown have spanned more than one day or been of a day that is not today.
QList<PaginasDeConversacion::Fila> PaginasDeConversacion::filasDe(
    qint64 desde, qint64 hasta, QDate diaAnterior) const
{
    const QDate hoy = Reloj::hoy();
    QList<Fila> filas;
    filas.reserve(hasta - desde);
    for (qint64 i = desde; i < hasta; ++i) {
        const QDate dia = mensaje(i).dia;
        if (m_conLineasDeDia && dia.isValid() && dia != diaAnterior)
            filas.append(Fila { i, dia, textoDelDia(dia, hoy) });
        filas.append(Fila { i, QDate(), QString() });
        if (dia.isValid())
            diaAnterior = dia;
    }
    return filas;
}

// The rows of the messages from `primero` up to `fin`, set against those shown: what is
// shown of both stays, what differs at either end goes and comes.
PaginasDeConversacion::Cambio PaginasDeConversacion::mostrar(qint64 primero, qint64 fin)
{
    const QDate hoy = Reloj::hoy();
    const bool conLineasAntes = m_conLineasDeDia;
    for (qint64 i = primero; i < fin && !m_conLineasDeDia; ++i) {
        const QDate dia = mensaje(i).dia;
        m_conLineasDeDia = dia.isValid() && dia != hoy;
    }

    Cambio cambio;
    const qint64 desdeComun = qMax(primero, m_primero);
    const qint64 hastaComun = qMin(fin, m_fin);
    if (primero == m_primero && fin > m_fin && desdeComun < hastaComun
        && conLineasAntes == m_conLineasDeDia) {
        // Only added at the bottom: under the last day shown.
        QDate ultimoDia;
        for (qint64 i = m_fin - 1; i >= m_primero && !ultimoDia.isValid(); --i)
            ultimoDia = mensaje(i).dia;
        cambio.ponerAbajo = filasDe(m_fin, fin, ultimoDia);
    } else {
        const QList<Fila> nuevas = filasDe(primero, fin, QDate());
        bool todo = desdeComun >= hastaComun;
        if (!todo) {
            qsizetype arriba = filaDelMensaje(m_filas, desdeComun, true);
            qsizetype nuevaArriba = filaDelMensaje(nuevas, desdeComun, true);
            qsizetype abajo = filaDelMensaje(m_filas, hastaComun - 1, false);
            qsizetype nuevaAbajo = filaDelMensaje(nuevas, hastaComun - 1, false);
            while (arriba > 0 && nuevaArriba > 0
                && m_filas.at(arriba - 1) == nuevas.at(nuevaArriba - 1)) {
                --arriba;
                --nuevaArriba;
            }
            const qsizetype enMedio = abajo - arriba + 1;
            // A day line that came in among the rows kept: they all go and come again.
            todo = enMedio != nuevaAbajo - nuevaArriba + 1
                || !std::equal(m_filas.begin() + arriba, m_filas.begin() + abajo + 1,
                    nuevas.begin() + nuevaArriba);
            if (!todo) {
                cambio.quitarArriba = arriba;
                cambio.ponerArriba = nuevas.first(nuevaArriba);
                cambio.quitarAbajo = qsizetype(m_filas.size()) - abajo - 1;
                cambio.ponerAbajo = nuevas.sliced(nuevaAbajo + 1);
            }
        }
        if (todo) {
            cambio.quitarAbajo = qsizetype(m_filas.size());
            cambio.ponerAbajo = nuevas;
        }
    }

    m_filas.erase(m_filas.begin(), m_filas.begin() + cambio.quitarArriba);
    m_filas.insert(m_filas.begin(), cambio.ponerArriba.cbegin(), cambio.ponerArriba.cend());
    m_filas.erase(m_filas.end() - cambio.quitarAbajo, m_filas.end());
    m_filas.insert(m_filas.end(), cambio.ponerAbajo.cbegin(), cambio.ponerAbajo.cend());
    m_primero = primero;
    m_fin = fin;
    return cambio;
}

// The file's messages that left the transcript are let go; the reading from the end goes
// on from its top.
void PaginasDeConversacion::soltarFuera()
{
    bool arribaSoltados = false;
    while (!m_delArchivo.empty() && m_primeroDelArchivo < m_primero) {
        m_delArchivo.pop_front();
        m_inicios.pop_front();
        ++m_primeroDelArchivo;
        arribaSoltados = true;
    }
    const qint64 finDelArchivo = qMin(m_fin, qint64(0));
    while (!m_delArchivo.empty()
        && m_primeroDelArchivo + qint64(m_delArchivo.size()) > finDelArchivo) {
        m_inicioSiguiente = m_inicios.back();
        m_delArchivo.pop_back();
        m_inicios.pop_back();
    }
    if (m_delArchivo.empty())
        m_primeroDelArchivo = 0;
    if (arribaSoltados && m_lector)
        m_lector->leerAntesDe(
            m_inicios.empty() ? m_lector->finDelArchivo() + 1 : m_inicios.front());
}
