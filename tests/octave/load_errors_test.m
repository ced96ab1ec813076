## The package's functions look for the module beside their host library:
## copies of FFT.oct, IFFT.oct and libkelifft_octave.so in a folder without
## it, or with a file there that is no kelifft module, fail with kelifft:load
## and a sentence that names the path; the real module works again after.
##
## Usage: octave ... load_errors_test.m BUILD_DIR NOT_A_MODULE
##   BUILD_DIR     the folder of FFT.oct, IFFT.oct, the host library and the module
##   NOT_A_MODULE  a shared library without mcn_main
1;

function [id, message] = error_of (code)
  id = "";
  message = "";
  try
    eval (code);
  catch err
    id = err.identifier;
    message = err.message;
  end_try_catch
endfunction

## Clearing both functions unloads both oct-files, and with them the host
## library and its module.
function [id, message] = call_from (folder, code)
  addpath (folder);
  clear FFT IFFT;
  [id, message] = error_of (code);
  rmpath (folder);
  clear FFT IFFT;
endfunction

function folder = package_copy (build_dir, module)
  folder = tempname ();
  mkdir (folder);
  for f = {"FFT.oct", "IFFT.oct", "libkelifft_octave.so"}
    copyfile (fullfile (build_dir, f{1}), folder);
  endfor
  if (! isempty (module))
    copyfile (module, fullfile (folder, "libkelifft.so"));
  endif
endfunction

args = argv ();
build_dir = args{1};
not_a_module = args{2};
confirm_recursive_rmdir (false);

## The build tree's functions first: the module stays loaded between calls
## and goes when both functions are cleared.
addpath (build_dir);
assert (FFT ([1 2 3 4]), [10 0; -2 -2; -2 0], 1e-14);
assert (IFFT ([10 0; -2 -2; -2 0], 4), [4; 8; 12; 16], 1e-14);
rmpath (build_dir);
clear FFT IFFT;

text_file = [tempname() ".so"];
fid = fopen (text_file, "w");
fputs (fid, repmat ("not a library\n", 1, 400));   # longer than an ELF header
fclose (fid);
folders = {};
unwind_protect
  ## Case: module file, code, what the message must hold.
  cases = {
    "",           "FFT (1:4)",           "No such file";
    text_file,    "FFT (1:4)",           "invalid ELF header";
    not_a_module, "FFT (1:4)",           "is not a kelifft module";
    "",           "IFFT ([1 0; 2 0])",   "No such file";
  };
  for i = 1:rows (cases)
    folder = package_copy (build_dir, cases{i, 1});
    folders{end+1} = folder;
    [id, message] = call_from (folder, cases{i, 2});
    assert (strcmp (id, "kelifft:load"), "case %d: %s", i, id);
    assert (! isempty (strfind (message, fullfile (folder, "libkelifft.so"))), "names the path: %s", message);
    assert (strncmp (message, "cannot load the kelifft module: ", 32), "case %d: %s", i, message);
    assert (! isempty (strfind (message, cases{i, 3})), "says why: %s", message);
  endfor

  ## A failed load leaves nothing behind: the real module, in a folder of its
  ## own, after the failures.
  folder = package_copy (build_dir, fullfile (build_dir, "libkelifft.so"));
  folders{end+1} = folder;
  addpath (folder);
  clear FFT IFFT;
  assert (FFT ([1 2 3 4]), [10 0; -2 -2; -2 0], 1e-14);
  assert (strncmp (which ("FFT"), folder, numel (folder)), "FFT from %s", which ("FFT"));
  rmpath (folder);
  clear FFT IFFT;
unwind_protect_cleanup
  for i = 1:numel (folders)
    rmdir (folders{i}, "s");
  endfor
  delete (text_file);
end_unwind_protect
printf ("a missing or foreign module gives kelifft:load with its path\n");
