## What the bridge makes of each class of argument, of a wrong number of
## arguments or outputs, and of a missing or foreign module: the error
## identifier, and for statuses the same sentence the other hosts give.
## Also the small results that show the row order of the np x 2 matrices.
##
## Usage: octave ... bridge_errors_test.m GATEWAY_DIR NOT_A_MODULE
##   GATEWAY_DIR   the folder of __kelifft__.mex, FFT.m and IFFT.m (the build tree)
##   NOT_A_MODULE  a shared library without mcn_main
1;

function id = error_id (f, x)
  id = "";
  try
    f (x);
  catch err
    id = err.identifier;
  end_try_catch
endfunction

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

function expect (got, want, why)
  if (! isequal (got, want))
    error ("%s: got '%s', expected '%s'", why, num2str (got), num2str (want));
  endif
endfunction

args = argv ();
gateway_dir = args{1};
not_a_module = args{2};

## Cases: argument, function, identifier, why. (No blank before a call's
## parenthesis inside the braces: there it would split the element.)
cases = {
  (1:4) + 2i,          @FFT,  "kelifft:status13", "complex vector";
  single(1:4),        @FFT,  "kelifft:status13", "single vector";
  int32(1:4),         @FFT,  "kelifft:status13", "int32 vector";
  uint8(1:4),         @FFT,  "kelifft:status13", "uint8 vector";
  logical([1 0 1 0]), @FFT,  "kelifft:status13", "logical vector";
  "abcd",              @FFT,  "kelifft:status13", "char row";
  sparse(1:4),        @FFT,  "kelifft:status13", "sparse row";
  {1, 2, 3, 4},        @FFT,  "kelifft:status13", "cell row";
  struct("a", {1, 2}), @FFT,  "kelifft:status13", "struct array";
  @sin,                @FFT,  "kelifft:status13", "function handle";
  [],                  @FFT,  "kelifft:status2",  "empty matrix: an argument without a value";
  zeros(0, 5),        @FFT,  "kelifft:status2",  "0 x 5: no values";
  "",                  @FFT,  "kelifft:status2",  "empty char: no value, whatever the type";
  {},                  @FFT,  "kelifft:status2",  "empty cell";
  5,                   @FFT,  "kelifft:status6",  "one value";
  ones(2, 3),         @FFT,  "kelifft:status6",  "matrix";
  ones(2, 2, 2),      @FFT,  "kelifft:status6",  "three dimensions, seen as 2 x 4";
  [1 0; 2 0] + 1i,     @IFFT, "kelifft:status13", "complex coefficients";
  single([1 0; 2 0]), @IFFT, "kelifft:status13", "single coefficients";
  sparse([1 0; 2 1]), @IFFT, "kelifft:status13", "sparse coefficients";
  zeros(0, 2),        @IFFT, "kelifft:status2",  "no rows";
  ones(3, 3),         @IFFT, "kelifft:status6",  "3 columns";
  (1:4)',              @IFFT, "kelifft:status6",  "one column";
  [5, 0.5],            @IFFT, "kelifft:status6",  "one row with a nonzero imaginary part";
};
for i = 1:rows (cases)
  expect (error_id (cases{i, 2}, cases{i, 1}), cases{i, 3}, cases{i, 4});
endfor

## The sentences are the reference host's, with the status behind them.
[id, message] = error_of ("FFT (5)");
expect (message, "FFT needs one real vector of at least 2 values (status 6)", "status 6 sentence");
[id, message] = error_of ("IFFT (int8 ([1 0; 2 0]))");
expect (message, "IFFT needs a numeric matrix (status 13)", "status 13 sentence");
[id, message] = error_of ("FFT ([])");
expect (message, "the argument of FFT has no value (status 2)", "status 2 sentence");
## Odd lengths above 2^24 need a scratch block beyond a 32-bit byte count:
## the module refuses after its result was created, which the bridge drops.
[id, message] = error_of ("FFT (zeros (1, 2^24 + 1))");
expect (id, "kelifft:status1", "odd length above 2^24");
expect (message, ["FFT could not obtain memory for its result or scratch block ", ...
                  "(or the length is too large) (status 1)"], "status 1 sentence");

## Wrong number of arguments or outputs: the bridge's own errors.
expect (error_of ("FFT ()"), "kelifft:nargin", "no argument");
expect (error_of ("FFT (1:4, 1:4)"), "kelifft:nargin", "two arguments");
expect (error_of ("IFFT ()"), "kelifft:nargin", "IFFT without argument");
expect (error_of ("[a, b] = FFT (1:4);"), "kelifft:nargout", "two outputs");
expect (error_of ("[a, b] = IFFT ([1 0; 2 0]);"), "kelifft:nargout", "IFFT, two outputs");

## FFT and IFFT sit beside Octave's fft and ifft; names are case-sensitive.
assert (exist ("fft") == 5 && exist ("ifft") == 5, "Octave's fft and ifft are still its built-ins");
assert (isequal (fft ([1 2 3 4]), [10, -2+2i, -2, -2-2i]), "fft is Octave's own");

## The module reads matrices row after row, Octave stores them by column.
assert (FFT ([1 2 3 4]), [10 0; -2 -2; -2 0], 1e-14);   # FFT of a row
assert (FFT ([1; 2; 3; 4]), [10 0; -2 -2; -2 0], 1e-14); # of a column
assert (IFFT ([10 0; -2 -2; -2 0]), [4; 8; 12; 16], 1e-14);
expect (IFFT ([5 0]), 5, "one row: n = 1");
m = (0:2)';
want = 3 + 2 * (cos (2 * pi * m / 3) + sin (2 * pi * m / 3));   # (5, 3.732051, 0.267949)
assert (max (abs (IFFT ([3 0; 1 1]) - want)) < 1e-14, "IFFT: the imaginary part enters with +sin");

## The module is looked for beside the gateway: a copy of the gateway in a
## folder without it, or with a file that is no kelifft module there, fails
## with an error that names the path.
function [id, message] = call_from (folder)
  addpath (folder);
  clear __kelifft__ FFT;
  [id, message] = error_of ("FFT (1:4)");
  rmpath (folder);
  clear __kelifft__ FFT;
endfunction

function folder = gateway_copy (gateway_dir, module)
  folder = tempname ();
  mkdir (folder);
  copyfile (fullfile (gateway_dir, "__kelifft__.mex"), folder);
  copyfile (fullfile (gateway_dir, "FFT.m"), folder);
  if (! isempty (module))
    copyfile (module, fullfile (folder, "libkelifft.so"));
  endif
endfunction

confirm_recursive_rmdir (false);
rmpath (gateway_dir);
clear __kelifft__ FFT;

missing = gateway_copy (gateway_dir, "");
[id, message] = call_from (missing);
expect (id, "kelifft:load", "missing module");
assert (! isempty (strfind (message, fullfile (missing, "libkelifft.so"))), "names the path: %s", message);

text_file = [tempname() ".so"];
fid = fopen (text_file, "w"); fputs (fid, "not a library\n"); fclose (fid);
garbage = gateway_copy (gateway_dir, text_file);
[id, message] = call_from (garbage);
expect (id, "kelifft:load", "a file that is not a library");
assert (! isempty (strfind (message, fullfile (garbage, "libkelifft.so"))), "names the path: %s", message);

foreign = gateway_copy (gateway_dir, not_a_module);
[id, message] = call_from (foreign);
expect (id, "kelifft:load", "a library without mcn_main");
assert (! isempty (strfind (message, "is not a kelifft module")), "says why: %s", message);

## The real module, once more, after the failed loads.
addpath (gateway_dir);
clear __kelifft__ FFT;
assert (FFT ([1 2 3 4]), [10 0; -2 -2; -2 0], 1e-14);  # after the failed loads
for folder = {missing, garbage, foreign}
  rmdir (folder{1}, "s");
endfor
delete (text_file);
printf ("every bad argument, call and module gives its error\n");
