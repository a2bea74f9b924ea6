#!/bin/sh
# Writes the seed corpus of every fuzz target into fuzz/corpus/, from the
# example decks and the decks of the reference runs, plus a few hand-made
# hostile decks. Run from anywhere; the files are kept in git, so this is
# only needed when the decks change.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
corpus="$root/fuzz/corpus"
rm -rf "$corpus"
mkdir -p "$corpus/whole_run_fuzzer" "$corpus/read_header5_fuzzer" "$corpus/read_header6_fuzzer" \
  "$corpus/read_orbits_fuzzer" "$corpus/read_orbit_values_fuzzer" "$corpus/render_fields_fuzzer" \
  "$corpus/read_listing_fuzzer"
  "$corpus/basis_notation_fuzzer"

# The two little-endian bytes with which a reader seed gives its list length.
count_bytes() {
  printf "\\$(printf %03o $(($1 % 256)))\\$(printf %03o $(($1 / 256)))"
}

# The count of set 1 in a deck header, as a number (blank is 0, negative 0).
first_count() {
  n=$(head -n 1 "$1" | cut -c1-2 | tr -d ' ')
  case "$n" in '' | -*) echo 0 ;; *) echo $((n > 99 ? 99 : n)) ;; esac
}

for folder in "$root"/tests/data/reference/*/ "$root"/examples/*/; do
  name=$(basename "$folder")
  tamu="$folder/tamu.dat"
  tamur="$folder/tamur.dat"
  { cat "$tamu"; printf '~~~~\n'; cat "$tamur"; } >"$corpus/whole_run_fuzzer/$name"

  { count_bytes 5; head -n 1 "$tamur"; } >"$corpus/read_header5_fuzzer/$name"
  { count_bytes 6; head -n 1 "$tamu"; } >"$corpus/read_header6_fuzzer/$name"

  # Set 1 of the pass-two deck: its orbits follow the header directly.
  n=$(first_count "$tamur")
  { count_bytes $((4 * n)); tail -n +2 "$tamur"; } >"$corpus/read_orbits_fuzzer/$name"
  # Set 1 of the pass-one deck: its values follow its orbit records.
  n=$(first_count "$tamu")
  orbit_records=$(((n + 6) / 7))
  [ "$orbit_records" -gt 0 ] || orbit_records=1
  { count_bytes "$n"; tail -n +$((orbit_records + 2)) "$tamu"; } >"$corpus/read_orbit_values_fuzzer/$name"
done

# The listing files of the reference runs, but for the largest (far beyond
# the fuzzer's input length).
for folder in "$root"/tests/data/reference/*/; do
  name=$(basename "$folder")
  [ "$name" = max ] && continue
  cp "$folder/povel1.dat" "$corpus/read_listing_fuzzer/${name}_povel1"
  cp "$folder/povel2.dat" "$corpus/read_listing_fuzzer/${name}_povel2"
done

# Hostile decks: line ends, a missing final line feed, characters no field
# allows, overflowing values and full sets of garbage.
p_shell="$root/examples/p_shell"
{ sed 's/$/\r/' "$p_shell/tamu.dat"; printf '~~~~\n'; sed 's/$/\r/' "$p_shell/tamur.dat"; } \
  >"$corpus/whole_run_fuzzer/hostile_crlf"
{ cat "$p_shell/tamu.dat"; printf '~~~~\n'; printf ' 1 0 0 0 0\n   1 0 1 1'; } >"$corpus/whole_run_fuzzer/hostile_no_final_lf"
printf ' 1 0 0 0 0 0\n   0-1 5 9\n     1E999\n~~~~\n 1 0 0 0 1\n  -3 2 1-9\n' >"$corpus/whole_run_fuzzer/hostile_nonphysical"
printf ' 1 0 0 0 0 0\n   1 0 1\0001\n   0.50000\n~~~~\n 0 0 0 0 0\n' >"$corpus/whole_run_fuzzer/hostile_nul"
printf ' 1 0 0 0 0 0\n   1 0 1\t1\n   0.50000\n~~~~\n 0 0 0 0 0\n' >"$corpus/whole_run_fuzzer/hostile_tab"
printf ' 1 0 0 0 0 0\n   1 0 1 1\n         -\n~~~~\n 0 0 0 0 0\n' >"$corpus/whole_run_fuzzer/hostile_lone_sign"
printf '99999999 1 1\n~~~~\n99999999-1\n' >"$corpus/whole_run_fuzzer/hostile_full_sets_of_blanks"

{ count_bytes 20; printf ' 1 2 3 4 5\r\n-1-2-3-4-5\n+1+2 +\n99'; } >"$corpus/read_header5_fuzzer/hostile"
{ count_bytes 24; printf ' 1 2 3 4 5 6\n\n 7\t8\n'; } >"$corpus/read_header6_fuzzer/hostile"
{ count_bytes 32; printf '  99-9 9-9xx 0 0 0 0\r\n%01000d\n  1 0 1 1' 0; } >"$corpus/read_orbits_fuzzer/hostile"
{ count_bytes 9; printf '     1E999    -1D-99     12345 1.5+2     -0.0      .5e1  7\n1.2.3\n'; } \
  >"$corpus/read_orbit_values_fuzzer/hostile"

# Render seeds: the eight bytes of a double, then the four of an int, little
# endian.
printf '\000\000\000\000\000\000\370\077\005\000\000\000' >"$corpus/render_fields_fuzzer/one_and_a_half"
printf '\377\377\377\377\377\377\357\177\366\377\377\377' >"$corpus/render_fields_fuzzer/largest_double"
printf '\001\000\000\000\000\000\000\000\144\000\000\000' >"$corpus/render_fields_fuzzer/smallest_subnormal"
printf '\000\000\000\000\000\000\370\177\377\377\377\377' >"$corpus/render_fields_fuzzer/nan"
printf '\000\000\000\000\000\000\360\377\000\000\000\200' >"$corpus/render_fields_fuzzer/minus_infinity"
printf '\000\000\000\000\000\000\045\300\350\003\000\000' >"$corpus/render_fields_fuzzer/minus_ten_and_a_half"
printf '\315\314\314\314\314\314\354\077\011\000\000\000' >"$corpus/render_fields_fuzzer/nine_tenths"

# Bases: the first byte picks notation with positive (0) or all (1)
# projections, or a basis file (2).
printf '\0000p 1s0d N<=2' >"$corpus/basis_notation_fuzzer/notation_positive"
printf '\0010d5/2,1s1/2 N=3' >"$corpus/basis_notation_fuzzer/notation_all"
printf '\002# sd\n1 2 3 3 -3.9257\n0d5/2 m=3/2 1.5\n' >"$corpus/basis_notation_fuzzer/basis_file"
