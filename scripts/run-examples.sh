#!/usr/bin/env bash
# The main job: shows the program's version (conversion of the examples comes with the command line).
set -euo pipefail
exe=${1:-build/release/vantorel}
"$exe" --version
