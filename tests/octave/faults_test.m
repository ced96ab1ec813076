## The package's host against a module that misbehaves, or fails in ways the
## real module cannot be driven to: the scriptable fake module of the
## reference host's tests, registering "FFT" and "IFFT", installed as
## libkelifft.so beside copies of the package's oct-files and host library.
##
## Usage: octave ... faults_test.m BUILD_DIR FAKE_MODULE SCRIPT_DIR
##   SCRIPT_DIR  the folder of fake_script.mex, which scripts the fake's "FFT"
1;

function [id, message] = script_error (module, scenario, x)
  fake_script (module, scenario);
  id = "";
  message = "";
  try
    FFT (x);
  catch err
    id = err.identifier;
    message = err.message;
  end_try_catch
endfunction

## Virtual size, not resident size: the fake never touches the blocks it
## leaves behind, so only the address space shows them.
function kb = virtual_kb ()
  text = fileread ("/proc/self/status");
  kb = str2double (regexp (text, 'VmSize:\s*(\d+)', "tokens", "once"){1});
endfunction

args = argv ();
build_dir = args{1};
fake_module = args{2};
addpath (args{3});

folder = tempname ();
mkdir (folder);
for f = {"FFT.oct", "IFFT.oct", "libkelifft_octave.so"}
  copyfile (fullfile (build_dir, f{1}), folder);
endfor
module = fullfile (folder, "libkelifft.so");
copyfile (fake_module, module);
addpath (folder);
confirm_recursive_rmdir (false);
warning ("off", "kelifft:overflow");
unwind_protect
  ## A message the module raises comes with the status's error.
  [id, message] = script_error (module, "note", 1:4);
  assert (id, "kelifft:status101");
  assert (! isempty (strfind (message, "(status 101); the module reported: the transform kernel failed")),
          "note: %s", message);

  ## Misbehaviour towards the host is the host's error, never a crash; the
  ## next call is served as if nothing happened.
  cases = {
    "no_result",          "reported success without creating its result";
    "foreign_free",       "unknown block";
    "double_free",        "double free";
    "unexpected_service", "unexpected service";
    "wrong_shape",        "the module returned a 1x4 matrix for 4 values, not 3x2";
  };
  for i = 1:rows (cases)
    [id, message] = script_error (module, cases{i, 1}, 1:4);
    assert (strcmp (id, "kelifft:host"), "%s: %s %s", cases{i, 1}, id, message);
    assert (! isempty (strfind (message, cases{i, 2})), "%s: %s", cases{i, 1}, message);
    assert (strncmp (message, "FFT: ", 5), "%s: %s", cases{i, 1}, message);
  endfor

  ## Octave stores by column, the module writes by row.
  fake_script (module, "row_order");
  S = FFT ([1 2 3 4]);
  assert (size (S), [3 2]);
  assert (S(1:2, :), [2 4; 6 8]);

  ## A scratch block of 1 MB left behind by each failing call is taken back
  ## by the host: 300 calls would otherwise hold 300 MB.
  fake_script (module, "leave_scratch");
  for i = 1:20
    try FFT (1:4); catch end_try_catch
  endfor
  before = virtual_kb ();
  for i = 1:300
    try FFT (1:4); catch end_try_catch
  endfor
  growth = virtual_kb () - before;
  assert (growth < 16384, "address space grew by %d KB over 300 calls leaving 1 MB each", growth);
unwind_protect_cleanup
  rmpath (folder);
  clear FFT IFFT;
  rmdir (folder, "s");
end_unwind_protect
printf ("the package's host reports every fault of the module as an Octave error\n");
