// SPDX-License-Identifier: GPL-3.0-or-later
// The decisions journal as the program reads it at start: any bytes, applied to a file
// of decisions, never fail, and what is applied is what the journal's whole lines say.
#include "comprobar.h"
#include "decisiones.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t tamano)
{
    const QByteArray contenido(reinterpret_cast<const char *>(bytes), qsizetype(tamano));
    const LecturaDiario lectura = leerDiario(contenido);

    // Each change read, written as a line and read again, is the same change.
    QByteArray reescrito = cabeceraDiario("f");
    for (const CambioDeDecisiones &cambio : lectura.cambios)
        reescrito += lineaDiario(cambio);
    const LecturaDiario otra = leerDiario(reescrito);
    comprobar(otra.ficha == "f", "the header read back");
    comprobar(otra.cambios == lectura.cambios, "the changes written back as they were read");

    // A torn last line changes nothing of the lines before it.
    const qsizetype fin = contenido.lastIndexOf('\n');
    comprobar(leerDiario(contenido.left(fin + 1)).cambios == lectura.cambios,
        "a torn last line is passed over");

    // Applied to nothing and to a file that knows this journal up to its end: no entry is
    // left empty, and the file that holds it all takes nothing more.
    QList<DecisionesDeUsuario> usuarios;
    aplicarCambios(usuarios, lectura.cambios);
    for (const DecisionesDeUsuario &usuario : std::as_const(usuarios))
        comprobar(!usuario.likes.isEmpty() || !usuario.matches.isEmpty(), "no empty entry");
    const InstantaneaDecisiones hecha { usuarios, lectura.ficha, contenido.size() };
    if (!lectura.ficha.isEmpty())
        comprobar(decisionesConDiario(hecha, contenido) == usuarios,
            "a folded journal is not applied twice");
    const std::optional<InstantaneaDecisiones> leida
        = leerInstantaneaDecisiones(escribirInstantaneaDecisiones(hecha));
    comprobar(leida && leida->usuarios == usuarios, "the file written back as it was");
    return 0;
}
