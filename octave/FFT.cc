// FFT(x): the half spectrum of a real vector, computed by the kelifft module
// that the package's shared library hosts. The tests at the end of this file
// become FFT.cc-tst in the package, for `test FFT` and `demo FFT`.
#include <octave/oct.h>

#include <string>

#include "octave/overflow.h"
#include "octave/refusal.h"
#include "octave/session.h"

DEFUN_DLD(FFT, args, nargout, R"doc(-*- texinfo -*-
@deftypefn {} {@var{S} =} FFT (@var{x})
Half spectrum of the real vector @var{x}, computed by the kelifft module.

@var{x} is a real double vector of n >= 2 values, one row or one column.
The result is a matrix of np = floor(n/2) + 1 rows and 2 columns: row k+1
holds the real part and the imaginary part of

@example
X[k] = sum over j = 0 ... n-1 of x[j] * exp(+2*pi*i*j*k/n),   k = 0 ... floor(n/2)
@end example

The exponent is positive (the imaginary parts have the opposite sign of
Octave's @code{fft}) and no factor 1/n is applied.  The imaginary part of
the first row is exactly 0, and for even n so is that of the last row.
The frequencies above n/2 are the complex conjugates of those returned.
@code{IFFT (S, n)} gives n*x back (as a column).

Example, and the result as a complex vector:

@example
@group
x = [1 2 3 4];
S = FFT (x)
  @result{} S =
       10    0
       -2   -2
       -2    0
X = complex (S(:,1), S(:,2));   # X[k], exponent +, k = 0 ... n/2
z = S(:,1) - 1i * S(:,2);       # Octave's convention: equals fft (x)(1:3).'
@end group
@end example

Names are case-sensitive: @code{FFT} sits beside Octave's @code{fft}.

Finite input of very large magnitude can overflow the module's fixed
arithmetic: the result then holds Inf or NaN, which @code{FFT} returns as
the module gave them, with the warning @code{kelifft:overflow} that names
the largest input the length takes.  @code{warning ("off",
"kelifft:overflow")} silences it, @code{warning ("error",
"kelifft:overflow")} makes it an error.

Errors, by identifier:
@table @code
@item kelifft:status13
a complex, single, integer, logical, char, sparse, cell or struct argument:
@code{FFT} needs a real double vector
@item kelifft:status2
an empty argument
@item kelifft:status6
a single value, a matrix, or an array of more than two dimensions
@item kelifft:status1
no memory for the result or the scratch block, or a length beyond the
module's longest (which the sentence names)
@item kelifft:nargin
not exactly one argument
@item kelifft:nargout
more than one output
@item kelifft:load
the package's module libkelifft.so is missing or is not a kelifft module
@item kelifft:host
the module misbehaved towards its host
@end table
@seealso{IFFT, fft}
@end deftypefn)doc") {
  if (args.length() != 1)
    error_with_id("kelifft:nargin", "FFT takes exactly one argument (called with %d)",
                  static_cast<int>(args.length()));
  if (nargout > 1) error_with_id("kelifft:nargout", "FFT gives one result (asked for %d)", nargout);
  const octave_value &x = args(0);
  constexpr const char *kWanted = "FFT needs a real double vector of at least 2 values";
  // More than two dimensions would reach the module as a vector of all the values.
  if (x.ndims() > 2 && !x.isempty())
    error_with_id("kelifft:status6", "%s, not %s", kWanted, kelioct::what_is(x).c_str());

  kelioct::CallWords words;
  words.name = "FFT";
  words.wanted = kWanted;
  words.length = static_cast<std::size_t>(x.numel());
  const Matrix S = kelioct::run_function(words, x);
  const octave_idx_type np = x.numel() / 2 + 1;
  if (S.rows() != np || S.cols() != 2)
    error_with_id("kelifft:host", "FFT: the module returned a %ldx%ld matrix for %ld values, not %ldx2",
                  static_cast<long>(S.rows()), static_cast<long>(S.cols()), static_cast<long>(x.numel()),
                  static_cast<long>(np));
  kelioct::warn_if_overflowed("FFT", x, S, words.length);
  return ovl(S);
}

/*
%!shared bound
%! ## The module's error grows about linearly with n for the direct and the
%! ## chirp-z methods and like log2(n) for powers of two; a wrong sign,
%! ## twiddle or index gives an error of order 1.
%! bound = @(n) 8 * eps * (n + 64);

%!test
%! ## Against conj (fft), for lengths of every method: direct (odd below
%! ## 100), power of two, even and odd chirp-z; as a column and as a row.
%! for n = [2 3 4 5 7 8 9 64 77 99 100 101 1000 1001 1024 1234 4096]
%!   randn ("state", n);
%!   x = randn (n, 1);
%!   np = floor (n / 2) + 1;
%!   S = FFT (x);
%!   assert (size (S), [np, 2]);
%!   z = fft (x);
%!   want = [real(z(1:np)), -imag(z(1:np))];
%!   assert (norm (S - want, "fro") / norm (want, "fro") < bound (n), "n = %d", n);
%!   assert (S(1, 2), 0);
%!   if (mod (n, 2) == 0)
%!     assert (S(np, 2), 0);
%!   endif
%!   assert (isequal (FFT (x.'), S), "n = %d: a row gives the bits of a column", n);
%! endfor

%!test
%! ## The row order of the result, and a range argument.
%! assert (FFT ([1 2 3 4]), [10 0; -2 -2; -2 0], 1e-14);
%! assert (FFT (1:4), [10 0; -2 -2; -2 0], 1e-14);
%! assert (FFT ([0 1 0]), [1 0; -0.5 sqrt(3)/2], 1e-14);

%!test
%! ## A finite input the arithmetic cannot hold: the values as the module
%! ## gave them, and the warning, here turned into an error to be caught.
%! state = warning ("query", "kelifft:overflow");
%! unwind_protect
%!   warning ("off", "kelifft:overflow");
%!   S = FFT ([realmax, realmax, 0, 0]);
%!   assert (S(1, 1), Inf);
%!   warning ("error", "kelifft:overflow");
%!   try
%!     FFT ([realmax, -realmax, 0, 0]);     # 0 and 2 realmax: overflows too
%!     error ("no overflow warning");
%!   catch err
%!     assert (err.identifier, "kelifft:overflow");
%!     assert (! isempty (strfind (err.message, "FFT of length 4 overflowed")), err.message);
%!   end_try_catch
%!   S = FFT ([Inf, 1, 2, 3]);              # not finite going in: no warning
%!   assert (! all (isfinite (S(:))));
%!   S = FFT ([1e300, 1e300, 0, 0]);        # large but finite all through
%!   assert (S(1, 1), 2e300);
%! unwind_protect_cleanup
%!   warning (state.state, "kelifft:overflow");
%! end_unwind_protect

%!warning <FFT of length 2 overflowed> FFT ([realmax, realmax]);

%!error <FFT needs a real double vector of at least 2 values, not a single array of 1x4 \(status 13\)> FFT (single (1:4))
%!error id=kelifft:status13 FFT ((1:4) + 2i)
%!error <not an int32 array of 4x1> FFT (int32 ((1:4)'))
%!error <not a uint8 array> FFT (uint8 (1:4))
%!error <not a logical array> FFT (logical ([1 0 1 0]))
%!error <not a char array> FFT ("abcd")
%!error <not a sparse matrix> FFT (sparse (1:4))
%!error <not a cell array> FFT ({1, 2, 3, 4})
%!error <not a struct array> FFT (struct ("a", {1, 2}))
%!error <not a function handle> FFT (@sin)
%!error <the argument of FFT has no value \(status 2\)> FFT ([])
%!error id=kelifft:status2 FFT (zeros (0, 5))
%!error id=kelifft:status2 FFT ("")
%!error <FFT needs one real vector of at least 2 values \(status 6\)> FFT (5)
%!error id=kelifft:status6 FFT (ones (2, 3))
%!error <not a double array of 1x4x2> FFT (reshape (1:8, 1, 4, 2))
%!error id=kelifft:status6 FFT (ones (4, 1, 2))
%!error <FFT takes at most 16777215 values of odd length.* \(status 1\)> FFT (zeros (1, 2^24 + 1))
%!error id=kelifft:nargin FFT ()
%!error id=kelifft:nargin FFT (1:4, 1:4)
%!error id=kelifft:nargout [a, b] = FFT (1:4)

%!demo
%! ## The spectrum of two tones, 50 Hz and 120 Hz, sampled at 1 kHz for 1 s.
%! rate = 1000;
%! t = (0:rate - 1)' / rate;
%! x = sin (2 * pi * 50 * t) + 0.5 * sin (2 * pi * 120 * t);
%! S = FFT (x);
%! f = (0:rows (S) - 1)' * rate / numel (x);
%! amplitude = 2 * hypot (S(:, 1), S(:, 2)) / numel (x);
%! plot (f, amplitude);
%! xlabel ("frequency (Hz)");
%! ylabel ("amplitude");
%! title ("FFT of 1 s of two tones: peaks at 50 Hz (1) and 120 Hz (0.5)");
*/
