#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The running program as a screen reader sees it, through the AT-SPI registry: finds the
application and its main window, checks that the decision buttons and the matches button
carry a name and a press action, reads the card's name label, presses "👍 Like" through
its action and sees the window answer. Prints the tree it walked. Exit status 0 when every
check holds, 1 when one fails, 77 (skipped) when no registry answers."""

import sys
import time

try:
    import pyatspi
except ImportError:
    print("SKIP: python3-pyatspi is not installed")
    sys.exit(77)

ESPERA = 20.0  # seconds for the program to show up and to answer a press


def esperar(condicion, segundos=ESPERA):
    limite = time.monotonic() + segundos
    while time.monotonic() < limite:
        resultado = condicion()
        if resultado:
            return resultado
        time.sleep(0.1)
    return None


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
    nombre = esperar(lambda: buscar(marco, "label", empieza="Nombre: "))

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
        if nodo.getRoleName() == "push button":
            comprobar(bool(nodo.name.strip()), "the push button %r has a name" % nodo.name)

    if not comprobar(nombre is not None, 'the card has a label "Nombre: …"'):
        return 1
    antes = nombre.name
    print("the card's name label reads %r" % antes)
    matches = botones.get("Ver Matches (…)")
    matches_antes = matches.name if matches else None

    like = botones.get("👍 Like")
    if like is None:
        return 1
    accion = like.queryAction()
    indice = [accion.getName(i) for i in range(accion.nActions)].index("Press")
    comprobar(accion.doAction(indice), 'the Press action of "👍 Like" is done')

    # The window answers: the next profile on the card, or a box (a match, the end).
    def respuesta():
        caja = next((n for n in hijos(aplicacion) if n.getRoleName() in ("alert", "dialog")),
                    None)
        if caja is not None:
            return "box", caja
        etiqueta = buscar(marco, "label", empieza="Nombre: ")
        if etiqueta is not None and etiqueta.name != antes:
            return "card", etiqueta
        return None

    vista = esperar(respuesta)
    if not comprobar(vista is not None, 'the window answers the press of "👍 Like"'):
        return 1
    tipo, nodo = vista
    if tipo == "box":
        print("--- the box after Like")
        volcar(nodo)
        print("---")
        aceptar = next((n for n in recorrer(nodo) if n.getRoleName() == "push button"), None)
        if comprobar(aceptar is not None and "Press" in acciones(aceptar),
                     "the box has a button to press"):
            accion = aceptar.queryAction()
            accion.doAction([accion.getName(i) for i in range(accion.nActions)].index("Press"))
            esperar(lambda: nodo not in hijos(aplicacion), 5)
    despues = buscar(marco, "label", empieza="Nombre: ")
    print("after Like the card's name label reads %r" % (despues.name if despues else None))
    if matches is not None:
        print("after Like the matches button reads %r (before %r)"
              % (matches.name, matches_antes))
    return 1 if fallos else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Exception as error:  # the registry went away, or answered with an error
        print("FAIL: %s: %s" % (type(error).__name__, error))
        sys.exit(1)
