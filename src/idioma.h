// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef IDIOMA_H
#define IDIOMA_H

class QCoreApplication;

// Qt's own texts (the standard buttons, the text fields' menus) in Spanish, as the rest
// of the interface: Qt's Spanish translation from Qt's translations folder, installed on
// `aplicacion`. False when it is not there; Qt's texts then stay in English.
bool instalarTraduccionDeQt(QCoreApplication &aplicacion);

#endif
