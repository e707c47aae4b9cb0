// SPDX-License-Identifier: GPL-3.0-or-later
// The decisions file, as the main window reads it at start and puts it back against the
// profiles of the profile file.
#include "comprobar.h"
#include "decisiones.h"

#include <QSet>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t tamano)
{
    const QByteArray contenido(reinterpret_cast<const char *>(bytes), qsizetype(tamano));
    const std::optional<QList<DecisionesDeUsuario>> leidas = leerDecisiones(contenido);
    if (!leidas)
        return 0;
    comprobar(leerDecisiones(escribirDecisiones(*leidas)) == leidas, "written back as it was read");
    if (leidas->isEmpty())
        return 0;

    // A profile file made of the names the decisions hold, the first user as the own one;
    // every other profile has liked the own user when its name is of odd length.
    const DecisionesDeUsuario &propias = leidas->first();
    QStringList nombres { propias.nombre };
    QList<bool> dioLike { false };
    for (const QList<PerfilNombrado> *lista : { &propias.likes, &propias.matches }) {
        for (const PerfilNombrado &perfil : *lista) {
            nombres << perfil.nombre;
            dioLike << (perfil.nombre.size() % 2 == 1);
        }
    }
    const QList<PerfilNombrado> perfiles = nombrarPerfiles(nombres);
    const DecisionesRestauradas restauradas = restaurarDecisiones(propias, perfiles, dioLike);

    QSet<int> conMatch;
    for (const int indice : restauradas.matches) {
        comprobar(indice > 0 && indice < nombres.size(), "a match is a student of the file");
        comprobar(!conMatch.contains(indice), "one match per student");
        conMatch.insert(indice);
    }
    for (const int indice : restauradas.likes)
        comprobar(indice > 0 && indice < nombres.size(), "a like is a student of the file");
    for (const int indice : restauradas.matchesNuevos)
        comprobar(conMatch.contains(indice) && dioLike.at(indice), "a new match has liked back");

    // Written back and restored again, nothing moves and nothing new is made.
    const DecisionesDeUsuario guardadas = decisionesParaGuardar(perfiles, restauradas.likes,
        restauradas.matches, restauradas.likesAusentes, restauradas.matchesAusentes);
    comprobar(guardadas.nombre == propias.nombre, "saved for the same own user");
    const DecisionesRestauradas otraVez = restaurarDecisiones(guardadas, perfiles, dioLike);
    comprobar(otraVez.likes == restauradas.likes, "likes restored again the same");
    comprobar(otraVez.matches == restauradas.matches, "matches restored again the same");
    comprobar(otraVez.matchesNuevos.isEmpty(), "no new match the second time");
    comprobar(otraVez.likesAusentes == restauradas.likesAusentes, "absent likes kept");
    comprobar(otraVez.matchesAusentes.size() == restauradas.matchesAusentes.size(),
        "absent matches kept");
    return 0;
}
