## FFT against Octave's own fft, and IFFT(FFT(x), n) = n*x, for every length from
## 2 to 300 and for large lengths of every method, as rows and as columns.
##
## FFT(x) must equal the first floor(n/2)+1 entries of conj(fft(x)) as
## [real, imag] columns. Bounds are relative RMS errors that grow with n as
## the module's fixed arithmetic does (the same bounds as the C++ accuracy
## tests): the direct recurrence (odd n below 100) and the chirp-z methods
## (other non-powers of two) grow about linearly with n, the power-of-two
## method like log2(n). Octave's fft is far more accurate than every bound,
## and a wrong sign, twiddle or index gives an error of order 1.
1;

function bound = error_bound (n)
  e = eps;
  if (n < 100 && mod (n, 2) == 1)
    bound = 8 * e * n;                      # direct recurrence
  elseif (bitand (n, n - 1) == 0)
    bound = 4 * e * (log2 (n) + n / 4096);  # radix-4/radix-2 passes
  else
    bound = 2 * e * n + 64 * e;             # chirp-z: the unreduced chirp angle
  endif
endfunction

function r = relative_rms (got, want)
  r = norm (got(:) - want(:)) / norm (want(:));
endfunction

function check_length (n)
  randn ("state", n);
  x = randn (n, 1);
  np = floor (n / 2) + 1;
  bound = error_bound (n);

  S = FFT (x);
  assert (isequal (size (S), [np, 2]), sprintf ("n = %d: shape", n));
  z = fft (x);
  want = [real(z(1:np)), -imag(z(1:np))];   # conj: the module's exponent is +
  err = relative_rms (S, want);
  if (! (err < bound))
    error ("n = %d: FFT error %.3e above the bound %.3e", n, err, bound);
  endif
  assert (S(1, 2) == 0, sprintf ("n = %d: imaginary part of frequency 0", n));
  if (mod (n, 2) == 0)
    assert (S(np, 2) == 0, sprintf ("n = %d: imaginary part of frequency n/2", n));
  endif

  ## A row gives the same bits as a column.
  assert (isequal (FFT (x.'), S), sprintf ("n = %d: row and column differ", n));

  y = IFFT (S, n);
  assert (isequal (size (y), [n, 1]), sprintf ("n = %d: IFFT length", n));
  err = relative_rms (y, n * x);
  if (! (err < 2 * bound))
    error ("n = %d: IFFT(FFT(x)) error %.3e above the bound %.3e", n, err, 2 * bound);
  endif
endfunction

for n = 2:300
  check_length (n);
endfor

## Large lengths: powers of two up to 2^20; even and odd non-powers past 10^5.
large = [2 .^ (9:20), 100000, 131070, 262146, 1000000, 100001, 131071, 199999, 250001];
for n = large
  check_length (n);
endfor

printf ("FFT and IFFT agree with fft for n = 2 ... 300 and %d large lengths\n", numel (large));
