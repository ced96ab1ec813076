## The package archive installs into a throwaway package prefix (its src/
## builds the module and the gateway with this machine's compiler), loads,
## and computes: the same bits as the module of the build tree, and the
## values of Octave's fft.
##
## Usage: octave ... package_install_test.m ARCHIVE GATEWAY_DIR EXPORTS_CHECK
##   EXPORTS_CHECK  the script that checks a module exports mcn_main alone
1;

args = argv ();
archive = args{1};
gateway_dir = args{2};
exports_check = args{3};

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

  pkg ("load", "kelifft");
  where = which ("__kelifft__");
  assert (strncmp (where, prefix, numel (prefix)), "the gateway comes from the package: %s", where);
  ## The package's module lies beside its gateway and exports mcn_main alone.
  module = fullfile (fileparts (where), "libkelifft.so");
  [status, output] = system (sprintf ("'%s' '%s'", exports_check, module));
  assert (status == 0, "exports of the package's module: %s", output);

  randn ("state", 3);
  x = randn (1, 1234);
  S = FFT (x);
  z = fft (x);
  want = [real(z(1:618)).', -imag(z(1:618)).'];
  assert (norm (S(:) - want(:)) / norm (want(:)) < 1e-12, "the package's FFT agrees with fft");
  y = IFFT (S);
  assert (norm (y - 1234 * x.') / norm (1234 * x) < 1e-12, "the package's IFFT gives n x");
  ## One length of each method: direct, power of two, even, odd chirp-z.
  lengths = [77, 1024, 1234, 1001];
  spectra = cell (size (lengths));
  for i = 1:numel (lengths)
    spectra{i} = FFT (randn (lengths(i), 1));
  endfor

  ## The package's build uses the flags that fix the arithmetic: its module
  ## gives the same bits as the build tree's.
  pkg ("unload", "kelifft");
  addpath (gateway_dir);
  clear __kelifft__ FFT IFFT;
  assert (strncmp (which ("__kelifft__"), gateway_dir, numel (gateway_dir)), "build tree gateway");
  randn ("state", 3);
  assert (isequal (FFT (randn (1, 1234)), S), "package and build tree give the same bits (FFT)");
  assert (isequal (IFFT (S), y), "package and build tree give the same bits (IFFT)");
  for i = 1:numel (lengths)
    assert (isequal (FFT (randn (lengths(i), 1)), spectra{i}), "same bits, n = %d", lengths(i));
  endfor
unwind_protect_cleanup
  clear __kelifft__ FFT IFFT;
  rmdir (prefix, "s");
end_unwind_protect
printf ("the package installs, loads and computes the build tree's bits\n");
