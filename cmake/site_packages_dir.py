"""Prints the folder, relative to the install prefix PREFIX, where this interpreter's packages go
when installed under PREFIX:

    python3 site_packages_dir.py PREFIX

One of the interpreter's own site folders when it lies in PREFIX/lib: Debian's python3 reads
/usr/lib/python3/dist-packages (prefix /usr) and /usr/local/lib/python3.X/dist-packages
(prefix /usr/local); a venv's python its venv's. Otherwise the standard layout
PREFIX/lib/python3.X/site-packages, which a PYTHONPATH or a venv made at PREFIX reads. The
interpreter's default scheme is not asked: Debian's (posix_local) would put a "local" folder
under any prefix.
"""

import os
import site
import sys
import sysconfig


def site_packages_dir(prefix):
    prefix = os.path.normpath(os.path.abspath(prefix))
    for folder in site.getsitepackages():
        relative = os.path.relpath(os.path.normpath(folder), prefix)
        if relative.split(os.sep)[0] in ("lib", "lib64"):
            return relative
    layout = sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix})
    return os.path.relpath(layout, prefix)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: site_packages_dir.py PREFIX")
    print(site_packages_dir(sys.argv[1]))
