#!/bin/sh
# Rebuilds data/disamb.bin, Lexavar's context model, from the hand-disambiguated
# OpenCorpora corpus (CoNLL-U, xz-packed). Run from the repository's root after
# building lexavar-disambgen:
#
#   tools/disambiguation/build-model.sh [CORPUS.conllu.xz] [BUILD_DIR]
#
# The corpus defaults to ../shared/corpus/opencorpora-disambiguated.conllu.xz
# beside the checkout, the build folder to build/.
set -eu
corpus=${1:-../shared/corpus/opencorpora-disambiguated.conllu.xz}
build=${2:-build}
xz -dc "$corpus" | "$build/bin/lexavar-disambgen" --data data --out data/disamb.bin -
