## The package archive installs into a throwaway package prefix (its src/
## builds the module, the host library and the oct-files with this
## machine's compiler), loads, and behaves as a package's functions do:
## pkg describe shows its version, help, which and lookfor find FFT and
## IFFT, test FFT and test IFFT pass their own tests, demo FFT draws its
## spectrum; and it computes the same bits as the build tree's module.
##
## Usage: octave ... package_install_test.m ARCHIVE VERSION BUILD_DIR EXPORTS_CHECK
##   VERSION        the package version DESCRIPTION must carry
##   EXPORTS_CHECK  the script that checks a module exports mcn_main alone
1;

args = argv ();
archive = args{1};
version = args{2};
build_dir = args{3};
exports_check = args{4};

confirm_recursive_rmdir (false);
prefix = tempname ();
mkdir (prefix);
unwind_protect
  pkg ("prefix", fullfile (prefix, "packages"), fullfile (prefix, "packages"));
  ## Both lists too: run as root, pkg would otherwise record the package in
  ## the machine's global list.
  pkg ("local_list", fullfile (prefix, "octave_packages"));
  pkg ("global_list", fullfile (prefix, "global_packages"));
  pkg ("install", archive);
  installed = pkg ("list");
  assert (numel (installed) == 1 && strcmp (installed{1}.name, "kelifft"),
          "pkg list shows the kelifft package alone");
  assert (installed{1}.version, version);
  described = evalc ("pkg describe kelifft");
  assert (! isempty (regexp (described, ['Version:\s*' regexptranslate("escape", version) '\s'])),
          "pkg describe: %s", described);

  pkg ("load", "kelifft");
  for f = {"FFT", "IFFT"}
    where = which (f{1});
    assert (strncmp (where, prefix, numel (prefix)), "%s comes from the package: %s", f{1}, where);
    assert (! isempty (regexp (where, [f{1} '\.oct$'])), "%s is an oct-file: %s", f{1}, where);
  endfor
  assert (exist ("FFT"), 3);
  help_text = evalc ("help IFFT");
  assert (! isempty (strfind (help_text, "IFFT (S, n)")), "help IFFT: %s", help_text);
  assert (! isempty (strfind (help_text, "kelifft:length")), "help IFFT names the length error");
  help_text = evalc ("help FFT");
  assert (! isempty (strfind (help_text, "kelifft:overflow")), "help FFT names the warning");
  found = evalc ("lookfor ('half spectrum')");
  assert (! isempty (regexp (found, '^\s*FFT\s', "lineanchors")), "lookfor finds FFT: %s", found);
  assert (! isempty (regexp (found, '^\s*IFFT\s', "lineanchors")), "lookfor finds IFFT: %s", found);

  ## The package's own tests, as a user runs them.
  for f = {"FFT", "IFFT"}
    [passed, total] = test (f{1}, "quiet", stdout);
    assert (total >= 10, "test %s found only %d tests", f{1}, total);
    assert (passed == total, "test %s: %d of %d passed", f{1}, passed, total);
  endfor

  ## demo FFT draws the spectrum: one line of 501 points in the current axes.
  graphics_toolkit ("gnuplot");
  set (0, "defaultfigurevisible", "off");
  warning ("off", "Octave:gnuplot-graphics");
  demo ("FFT", 1);
  lines = findobj (gca (), "type", "line");
  assert (numel (lines), 1);
  assert (numel (get (lines, "xdata")), 501);
  [~, peak] = max (get (lines, "ydata"));
  assert (get (lines, "xdata")(peak), 50);
  close all;

  ## The package's module lies beside its host and exports mcn_main alone.
  module = fullfile (fileparts (which ("FFT")), "libkelifft.so");
  [status, output] = system (sprintf ("'%s' '%s'", exports_check, module));
  assert (status == 0, "exports of the package's module: %s", output);

  ## One length of each method: direct, power of two, even, odd chirp-z.
  lengths = [77, 1024, 1234, 1001];
  spectra = signals = cell (size (lengths));
  for i = 1:numel (lengths)
    randn ("state", i);
    spectra{i} = FFT (randn (lengths(i), 1));
    signals{i} = IFFT (spectra{i}, lengths(i));
  endfor

  ## The package's build uses the flags that fix the arithmetic: its module
  ## gives the same bits as the build tree's.
  pkg ("unload", "kelifft");
  clear FFT IFFT;
  addpath (build_dir);
  assert (strncmp (which ("FFT"), build_dir, numel (build_dir)), "build tree FFT: %s", which ("FFT"));
  for i = 1:numel (lengths)
    randn ("state", i);
    assert (isequal (FFT (randn (lengths(i), 1)), spectra{i}), "same bits of FFT, n = %d", lengths(i));
    assert (isequal (IFFT (spectra{i}, lengths(i)), signals{i}), "same bits of IFFT, n = %d", lengths(i));
  endfor
unwind_protect_cleanup
  clear FFT IFFT;
  rmdir (prefix, "s");
end_unwind_protect
printf ("the package installs, loads, passes its own tests and computes the build tree's bits\n");
