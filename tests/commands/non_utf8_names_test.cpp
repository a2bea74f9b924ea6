// A directory named in another encoding than UTF-8 (b'caf\xe9', Latin-1)
// gives JSON documents and HDF5 strings that readers this project did not
// write take: Python's json and h5py, each byte that is no UTF-8 replaced
// by U+FFFD.

#include <gtest/gtest.h>

#include <string>

#include "commands/python_reader.hpp"
#include "output/hdf5_file.hpp"
#include "support/run_in_dir.hpp"

namespace spme::testing {
namespace {

// Makes a run in a folder whose name is not UTF-8, writes its show and compute outputs as JSON
// (and as HDF5 when built in), then checks them with Python.
TEST(NamesNotInUtf8, ReadBackWithPythonJsonAndH5py) {
  // Needs h5py when the HDF5 output is also checked, and only the json module otherwise.
  REQUIRE_PYTHON_MODULES(spme::hdf5_available() ? "h5py" : "json");
  ScratchDir scratch;
  // The bytes are kept exactly as written. Each command below wraps the name in single quotes, so
  // the shell passes them on unchanged.
  const std::string folder = "caf\xe9";
  fs::create_directory(scratch / folder);
  copy_decks(reference_runs / "p_shell", scratch / folder);
  // Running spme in the folder writes the listings that show and compute read back.
  ASSERT_EQ(run_in_dir(scratch / folder).status, 0);

  const auto shown = run_in_dir(scratch.path(), "show '" + folder + "' --format json");
  ASSERT_EQ(shown.status, 0) << shown.err;
  // show writes its JSON to stdout, so it is saved to a file for the Python script to open.
  write_file(scratch / "show.json", shown.out);
  const auto json = run_in_dir(scratch.path(), "compute --deck '" + folder + "' --format json -o compute.json");
  ASSERT_EQ(json.status, 0) << json.err;
  // The HDF5 check is made only in builds that can write HDF5, and the script is told which
  // through its first line.
  const bool hdf5 = spme::hdf5_available();
  if (hdf5) {
    const auto h5 = run_in_dir(scratch.path(), "compute --deck '" + folder + "' --format hdf5 -o compute.h5");
    ASSERT_EQ(h5.status, 0) << h5.err;
  }

  // The script expects each invalid byte of the name to come back as the replacement character, in
  // every pass deck and every set source. In HDF5 the set's source holds both decks joined by ",
  // ", as either bytes or text depending on the h5py version.
  const auto checked = run_python(scratch.path(), std::string("hdf5 = ") + (hdf5 ? "True" : "False") + R"(
import json
name = 'caf\ufffd'
shown = json.load(open('show.json', encoding='utf-8'))
assert [p['deck'] for p in shown['passes']] == [name + '/tamu.dat', name + '/tamur.dat'], shown['passes']
computed = json.load(open('compute.json', encoding='utf-8'))
assert [p['deck'] for p in computed['passes']] == [name + '/tamu.dat', name + '/tamur.dat']
sources = {s['source'] for p in computed['passes'] for s in p['sets']}
assert sources == {name + '/tamu.dat', name + '/tamur.dat'}, sources
if hdf5:
    import h5py
    with h5py.File('compute.h5', 'r') as f:
        source = f['set1'].attrs['source']
        source = source.decode('utf-8') if isinstance(source, bytes) else source
        assert source == name + '/tamu.dat, ' + name + '/tamur.dat', repr(source)
print('ok')
)");
  EXPECT_EQ(checked.status, 0) << checked.err;
  // "ok" is printed only after every assertion passes. A failed assertion exits nonzero with its
  // message on stderr, which the line above prints.
  EXPECT_EQ(checked.out, "ok\n");
}

}  // namespace
}  // namespace spme::testing
