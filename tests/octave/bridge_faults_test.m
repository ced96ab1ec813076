## The bridge against a module that misbehaves, or fails in ways the real
## module cannot be driven to: the scriptable fake module of the reference
## host's tests, installed as libkelifft.so beside a copy of the gateway.
##
## Usage: octave ... bridge_faults_test.m GATEWAY_DIR FAKE_MODULE SCRIPT_DIR
##   SCRIPT_DIR  the folder of fake_script.mex, which scripts the fake
1;

function [id, message] = script_error (module, scenario, x)
  fake_script (module, scenario);
  id = "";
  message = "";
  try
    __kelifft__ ("SCRIPT", x);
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
gateway_dir = args{1};
fake_module = args{2};
addpath (args{3});

folder = tempname ();
mkdir (folder);
copyfile (fullfile (gateway_dir, "__kelifft__.mex"), folder);
module = fullfile (folder, "libkelifft.so");
copyfile (fake_module, module);
addpath (folder);
confirm_recursive_rmdir (false);
unwind_protect
  ## A message the module raises comes with the status's error.
  [id, message] = script_error (module, "note", 1:4);
  assert (strcmp (id, "kelifft:status101"), "note: %s", id);
  assert (! isempty (strfind (message, "(status 101); the module reported: the transform kernel failed")),
          "note: %s", message);

  ## Misbehaviour towards the host is the host's error, never a crash.
  cases = {
    "no_result",          "reported success without creating its result";
    "foreign_free",       "freed a block that host_alloc had not handed out";
    "double_free",        "freed a block that host_alloc had not handed out";
    "unexpected_service", "a host service this host does not offer";
  };
  for i = 1:rows (cases)
    [id, message] = script_error (module, cases{i, 1}, 1:4);
    assert (strcmp (id, "kelifft:host"), "%s: %s", cases{i, 1}, id);
    assert (! isempty (strfind (message, cases{i, 2})), "%s: %s", cases{i, 1}, message);
  endfor

  ## Octave stores by column, the module reads and writes by row.
  fake_script (module, "double_matrix");
  assert (isequal (__kelifft__ ("SCRIPT", [1 2; 3 4]), [2 4; 6 8]), "matrix both ways");
  fake_script (module, "double_row");
  assert (isequal (__kelifft__ ("SCRIPT", [1 2 3 4]), [2 4 6 8]), "row vector as it is");

  ## A scratch block of 1 MB left behind by each failing call is freed by the
  ## host: 300 calls would otherwise hold 300 MB.
  fake_script (module, "leave_scratch");
  for i = 1:20
    try __kelifft__ ("SCRIPT", 1:4); catch end_try_catch
  endfor
  before = virtual_kb ();
  for i = 1:300
    try __kelifft__ ("SCRIPT", 1:4); catch end_try_catch
  endfor
  growth = virtual_kb () - before;
  assert (growth < 16384, "address space grew by %d KB over 300 calls leaving 1 MB each", growth);
unwind_protect_cleanup
  rmpath (folder);
  clear __kelifft__;
  rmdir (folder, "s");
end_unwind_protect
printf ("the bridge reports every fault of the module as an Octave error\n");
