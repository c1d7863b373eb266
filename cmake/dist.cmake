# SPDX-License-Identifier: MIT
# The dist target: every file of a release of the commit checked out, written into
# build/<preset>/dist/ by cmake/dist.sh (the source archive, the single header, the Debian
# package, SHA256SUMS). It refuses a tree that is not a git checkout or has uncommitted
# changes. Needs bash, git, gzip, Python 3 and dpkg-buildpackage (Debian's dpkg-dev and
# debhelper).
add_custom_target(dist
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/dist.sh ${PROJECT_BINARY_DIR}/dist
  USES_TERMINAL
  VERBATIM)
