// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef URIGLIB_H
#define URIGLIB_H

#include <string>

// GLib's own g_filename_to_uri of an absolute path, empty when GLib refuses it: what the
// thumbnail names are held equal to. Apart from the tests, so that GLib's headers meet no
// Qt ones.
std::string uriSegunGlib(const std::string &ruta);

#endif
