## Per-call times of the package's FFT and IFFT beside Octave's fft and ifft,
## in one Octave session, printed as a markdown table with ratios.
##
##   octave --no-gui --path build/default/octave bench/octave_bench.m [MODULE_MS]
##
## MODULE_MS: the time in milliseconds of the module alone on FFT of 10^6
## values, behind the reference host with kept pages (bench_transforms'
## module_fft/1000000); bench/octave_bench.sh measures it and passes it.
## Each time is the best of 7 runs of a loop of calls, per call.
1;

function seconds = per_call (statement, count, x)
  best = Inf;
  code = sprintf ("for call__ = 1:%d, y__ = %s; endfor", count, statement);
  eval (code);  # once untimed: loads the function, warms the caches and the pages
  for trial = 1:7
    start = tic ();
    eval (code);
    best = min (best, toc (start));
  endfor
  seconds = best / count;
endfunction

function text = duration (seconds)
  if (seconds < 1e-3)
    text = sprintf ("%.2f µs", seconds * 1e6);
  else
    text = sprintf ("%.2f ms", seconds * 1e3);
  endif
endfunction

args = argv ();
module_ms = NaN;
if (! isempty (args) && ! isnan (str2double (args{end})))
  module_ms = str2double (args{end});
endif

randn ("state", 1);
x8 = randn (8, 1);
S5 = FFT (x8);                        # 5 rows
z8 = fft (x8);
x6 = randn (1e6, 1);
x20 = randn (2^20, 1);

rows_ = {};
t_fft8 = per_call ("FFT (x)", 2e5, x8);
t_ref8 = per_call ("fft (x)", 2e5, x8);
rows_(end+1, :) = {"`FFT` of 8 values over `fft` of 8", t_fft8, t_ref8, "≤ 2×"};
t_ifft5 = per_call ("IFFT (x, 8)", 2e5, S5);
t_refi8 = per_call ("ifft (x)", 2e5, z8);
rows_(end+1, :) = {"`IFFT (S, 8)` of 5 rows over `ifft` of 8", t_ifft5, t_refi8, "≤ 2×"};
t_fft6 = per_call ("FFT (x)", 20, x6);
rows_(end+1, :) = {"`FFT` of 10^6 values over the module alone (reference host, kept pages)", ...
                   t_fft6, module_ms / 1e3, "≤ 1.15×"};
t_fft20 = per_call ("FFT (x)", 20, x20);
t_ref20 = per_call ("fft (x)", 20, x20);
rows_(end+1, :) = {"`FFT` of 2^20 values over `fft` of 2^20", t_fft20, t_ref20, "report"};

printf ("| what | kelifft | reference | ratio | goal |\n|---|---:|---:|---:|---:|\n");
for i = 1:rows (rows_)
  [what, ours, theirs, goal] = rows_{i, :};
  if (isnan (theirs))
    printf ("| %s | %s | — | — | %s |\n", what, duration (ours), goal);
  else
    printf ("| %s | %s | %s | %.2f× | %s |\n", what, duration (ours), duration (theirs), ours / theirs, goal);
  endif
endfor
[~, machine] = system ("uname -m");
load_average = strtrim (fileread ("/proc/loadavg"));
printf ("\nOctave %s on %s; load average at the end %s\n", version (), strtrim (machine), load_average);
