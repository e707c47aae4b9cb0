#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The running program as a screen reader sees it, through the AT-SPI registry: finds the
application and its main window, checks that every button and menu item carries a name, a
press action and a key, that the card's accessible name and description follow Like,
Dislike and undo with a notification for each new card, that an entry of the matches list
opens its chat through its action, and that the chat's transcript is read through the Text
interface with a notification of the message sent. Prints the tree it walked. Exit status
0 when every check holds, 1 when one fails, 77 (skipped) when no registry answers."""

import sys
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError:
    print("SKIP: python3-pyatspi is not installed")
    sys.exit(77)

ESPERA = 20.0  # seconds for the program to show up and to answer a press


def esperar(condicion, segundos=ESPERA):
    limite = time.monotonic() + segundos
    while time.monotonic() < limite:
        # The events listened to come through GLib's main context.
        while GLib.MainContext.default().iteration(False):
            pass
        resultado = condicion()
        if resultado:
            return resultado
        time.sleep(0.1)
    return None


# The events of the program, as (type, source's role, source's name, source's description);
# a focus lost is "object:state-changed:unfocused".
eventos = []


def anotar(evento):
    try:
        fuente = evento.source
        tipo = evento.type
        if tipo.startswith("object:state-changed:focused") and not evento.detail1:
            tipo = "object:state-changed:unfocused"
        eventos.append((tipo, fuente.getRoleName(), fuente.name, fuente.description))
    except Exception:
        pass


def hijos(nodo):
    try:
        return [hijo for hijo in nodo if hijo is not None]
    except Exception:
        return []


def recorrer(nodo):
    yield nodo
    for hijo in hijos(nodo):
        yield from recorrer(hijo)


def acciones(nodo):
    try:
        accion = nodo.queryAction()
    except NotImplementedError:
        return []
    return [accion.getName(i) for i in range(accion.nActions)]


def teclas(nodo):
    try:
        accion = nodo.queryAction()
    except NotImplementedError:
        return []
    return [accion.getKeyBinding(i) for i in range(accion.nActions)]


def hacer(nodo, nombre="Press"):
    accion = nodo.queryAction()
    nombres = [accion.getName(i) for i in range(accion.nActions)]
    return nombre in nombres and accion.doAction(nombres.index(nombre))


def texto(nodo):
    try:
        interfaz = nodo.queryText()
    except NotImplementedError:
        return None
    return interfaz.getText(0, interfaz.characterCount)


def volcar(nodo, nivel=0):
    partes = ["  " * nivel + nodo.getRoleName(), repr(nodo.name)]
    if nodo.description:
        partes.append("desc=" + repr(nodo.description))
    if acciones(nodo):
        partes.append("actions=" + ",".join(acciones(nodo)))
        if any(teclas(nodo)):
            partes.append("keys=" + ",".join(teclas(nodo)))
    contenido = texto(nodo)
    if contenido is not None:
        partes.append("text=" + repr(contenido[:60]))
    print(" ".join(partes))
    for hijo in hijos(nodo):
        volcar(hijo, nivel + 1)


fallos = []


def comprobar(cierto, que):
    print(("ok:   " if cierto else "FAIL: ") + que)
    if not cierto:
        fallos.append(que)
    return cierto


def buscar(raiz, rol, nombre=None, empieza=None):
    for nodo in recorrer(raiz):
        if nodo.getRoleName() != rol:
            continue
        if nombre is not None and nodo.name != nombre:
            continue
        if empieza is not None and not nodo.name.startswith(empieza):
            continue
        return nodo
    return None


def tarjeta(marco):
    """The card, its name label's student and the card's name and description."""
    nodo = next((n for n in recorrer(marco) if n.name.startswith("Perfil de ")), None)
    etiqueta = buscar(marco, "label", empieza="Nombre: ")
    if nodo is None or etiqueta is None:
        return None
    return etiqueta.name[len("Nombre: "):], nodo.name, nodo.description


def comprobar_tarjeta(marco, que):
    vista = tarjeta(marco)
    if not comprobar(vista is not None, "%s: the card has a name and a name label" % que):
        return None
    alumno, nombre, descripcion = vista
    comprobar(nombre == "Perfil de " + alumno,
              "%s: the card is named %r, for %r" % (que, nombre, alumno))
    comprobar(descripcion.startswith("Carrera: ") or ". Carrera: " in descripcion,
              "%s: the card's description tells the student: %r" % (que, descripcion))
    return vista


def lectura(vista):
    """The whole card as it is announced: the student's name, then the description."""
    alumno, _, descripcion = vista
    return alumno + (". " + descripcion if descripcion else ".")


def anunciado(texto):
    return any(tipo.startswith("object:state-changed:showing") and rol == "notification"
               and nombre == texto for tipo, rol, nombre, _ in eventos)


def cerrar_cajas(aplicacion):
    """Presses the button of a box (a match) that the last decision opened, if any."""
    caja = esperar(lambda: next((n for n in hijos(aplicacion) if n.getRoleName() == "alert"),
                                None), 2)
    if caja is None:
        return None
    print("--- the box")
    volcar(caja)
    print("---")
    aceptar = next((n for n in recorrer(caja) if n.getRoleName() == "push button"), None)
    if comprobar(aceptar is not None and "Press" in acciones(aceptar),
                 "the box has a button to press"):
        hacer(aceptar)
        esperar(lambda: caja not in hijos(aplicacion), 5)
    return caja


def decidir(aplicacion, marco, boton, que):
    """A decision through a button's or a menu item's action; checks the card that follows
    and the notification that tells it."""
    antes = tarjeta(marco)
    del eventos[:]
    comprobar(hacer(boton, "Press") or hacer(boton, "Click") or hacer(boton, "Toggle"),
              "%s: the action is done" % que)
    cerrar_cajas(aplicacion)
    esperar(lambda: tarjeta(marco) != antes and anunciado(lectura(tarjeta(marco))), 10)
    vista = comprobar_tarjeta(marco, "after " + que)
    if vista is None:
        return None
    comprobar(vista != antes, "after %s: the card changed from %r" % (que, antes and antes[0]))
    comprobar(anunciado(lectura(vista)), "after %s: a notification tells the new card: %r"
              % (que, lectura(vista)))
    comprobar(any(tipo.startswith("object:property-change:accessible-description")
                  and nombre == vista[1] for tipo, _, nombre, _ in eventos),
              "after %s: the card's description change is emitted" % que)
    return vista


def main():
    escritorio = pyatspi.Registry.getDesktop(0)
    aplicacion = esperar(
        lambda: next((a for a in hijos(escritorio) if a.name == "kerimba"), None))
    if aplicacion is None:
        nombres = [a.name for a in hijos(escritorio)]
        print("FAIL: no application named kerimba on the bus; there are %r" % nombres)
        return 1
    marco = esperar(lambda: buscar(aplicacion, "frame", "Kerimba"))
    if not comprobar(marco is not None, 'the main window is a frame named "Kerimba"'):
        volcar(aplicacion)
        return 1
    # The card is filled once the profiles are read.
    esperar(lambda: buscar(marco, "label", empieza="Nombre: "))
    pyatspi.Registry.registerEventListener(
        anotar, "object:state-changed:showing", "object:state-changed:focused",
        "object:property-change:accessible-description")

    print("--- the tree at start")
    volcar(aplicacion)
    print("---")

    botones = {}
    for nombre_boton, empieza in (("👎 Dislike", None), ("👍 Like", None),
                                  (None, "Ver Matches (")):
        boton = buscar(marco, "push button", nombre_boton, empieza)
        que = nombre_boton or empieza + "…)"
        if comprobar(boton is not None, 'a push button "%s"' % que):
            comprobar("Press" in acciones(boton), '"%s" has a Press action' % que)
            botones[que] = boton
    for nodo in recorrer(marco):
        if nodo.getRoleName() in ("push button", "menu item", "menu"):
            comprobar(bool(nodo.name.strip()), "the %s %r has a name" % (nodo.getRoleName(),
                                                                       nodo.name))
            comprobar(any(teclas(nodo)), "the %s %r has a key: %r" % (
                nodo.getRoleName(), nodo.name, teclas(nodo)))

    inicio = comprobar_tarjeta(marco, "at start")
    if inicio is None or len(botones) < 3:
        return 1
    comprobar(inicio[2].startswith("Tu perfil. "), "at start the card says it is the own profile")
    deshacer = next((n for n in recorrer(marco)
                     if n.getRoleName() == "menu item" and n.name == "Deshacer"), None)
    if not comprobar(deshacer is not None, 'a menu item "Deshacer"'):
        return 1

    # The own card, then the next, back again, and the third (the sample's first student
    # who liked the own user): a match.
    if decidir(aplicacion, marco, botones["👍 Like"], "Like") is None:
        return 1
    segundo = tarjeta(marco)
    decidir(aplicacion, marco, botones["👎 Dislike"], "Dislike")
    atras = decidir(aplicacion, marco, deshacer, "undo")
    comprobar(atras is not None and atras[0] == segundo[0],
              "undo shows %r again" % segundo[0])
    decidir(aplicacion, marco, botones["👎 Dislike"], "Dislike again")
    con_match = tarjeta(marco)[0]
    decidir(aplicacion, marco, botones["👍 Like"], "Like of %s" % con_match)

    matches = botones["Ver Matches (…)"]
    comprobar(esperar(lambda: matches.name == "Ver Matches (1)", 5),
              "the matches button reads %r" % matches.name)
    del eventos[:]
    hacer(matches)
    dialogo = esperar(lambda: buscar(aplicacion, "dialog", "Tus Matches"))
    if not comprobar(dialogo is not None, 'pressing it opens "Tus Matches"'):
        return 1
    entrada = esperar(lambda: buscar(dialogo, "list item", con_match))
    print("--- the matches list")
    volcar(dialogo)
    print("---")
    if not comprobar(entrada is not None, "the list has an item %r" % con_match):
        return 1
    # A screen reader keeps the last of the focus events that come together.
    def ultimo_foco():
        focos = [(rol, nombre) for tipo, rol, nombre, _ in eventos
                 if tipo.startswith("object:state-changed:focused")]
        return focos and focos[-1] == ("list item", con_match)
    esperar(ultimo_foco, 5)
    esperar(lambda: False, 1)  # and what else comes with it
    comprobar(ultimo_foco(),
              "the focus comes last to the chosen entry %r as the list opens" % con_match)
    comprobar(acciones(entrada)[:1] == ["Press"], "its first action is Press: %r"
              % acciones(entrada))
    comprobar(hacer(entrada), "the item's Press action is done")
    chat = esperar(lambda: buscar(aplicacion, "dialog", "Chat con " + con_match))
    if not comprobar(chat is not None, 'the action opens "Chat con %s"' % con_match):
        return 1

    campo = esperar(lambda: buscar(chat, "text", "Mensaje para " + con_match))
    transcripcion = buscar(chat, "text", "Conversación con " + con_match)
    enviar = buscar(chat, "push button", "Enviar")
    if not comprobar(None not in (campo, transcripcion, enviar),
                     "the chat has its field, its transcript and \"Enviar\""):
        volcar(chat)
        return 1
    comprobar(any(teclas(enviar)), '"Enviar" has a key: %r' % teclas(enviar))
    del eventos[:]
    campo.queryEditableText().setTextContents("hola desde el lector")
    hacer(enviar)
    leido = esperar(lambda: "Tú: hola desde el lector" in (texto(transcripcion) or ""))
    comprobar(leido, "the transcript's Text reads the message sent: %r" % texto(transcripcion))
    comprobar(esperar(lambda: anunciado("Mensaje enviado"), 5),
              'a notification says "Mensaje enviado"')
    print("--- the chat")
    volcar(chat)
    print("---")
    return 1 if fallos else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Exception as error:  # the registry went away, or answered with an error
        print("FAIL: %s: %s" % (type(error).__name__, error))
        sys.exit(1)
