# Read by cpack for each package it builds.
#
# Debian links programs to the shared C and C++ libraries, so that their
# security updates reach every program; a static program keeps the old code.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_PAIRSCAN_LINKED_STATICALLY)
  message(FATAL_ERROR "This build links pairscan statically, which Debian packages must not: "
                      "configure with -DPAIRSCAN_STATIC=OFF to build the Debian package")
endif()
