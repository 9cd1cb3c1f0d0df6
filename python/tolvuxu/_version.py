"""The package's own version and the range of library versions it was written for.

The package is released with the library of the same version. It calls every entry point of the
interface of major version 18 as the library of 18.6.0f0 defines them, so it serves that library and
every later one of the same major version; an older library (which may lack a routine or a fix the
package relies on) and a library of another major version (another interface) are refused at import.
"""

__version__ = "18.6.0"

OLDEST_SERVED = 0x1260C000  # 18.6.0f0
NEWEST_SERVED = 0x12FFFFFF  # the last code of major version 18
