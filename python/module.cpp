// The extension module kristall._kristall: the engine and the study of kristall-run, bound for
// the Python package kristall (python/kristall), which adds pandas' tables around it.

#include "python/bindings.h"

PYBIND11_MODULE(_kristall, module) {
    module.doc() = "The engine and the study of kristall-run, as the package kristall uses them.";
    kristall::python::bindTables(module);
    kristall::python::bindField(module);
    kristall::python::bindSweep(module);
    kristall::python::bindStudy(module);
}
